#pragma once

#include "model/models.h"

#include <nlohmann/json.hpp>

#include <functional>

namespace tamsel {

// Reads the members of one JSON object with the file format's rules: a missing
// or null member takes the default, a member of the wrong type throws a
// DecodeError naming the member's path and the expected type.
class JsonIn {
public:
    // rootName prefixes the member paths in error texts ("project" gives project.name).
    explicit JsonIn(const nlohmann::json &object, const char *rootName = nullptr);

    QString text(const char *key, const QString &fallback) const;
    double number(const char *key, double fallback) const;
    int integer(const char *key, int fallback) const;
    bool boolean(const char *key, bool fallback) const;
    QStringList texts(const char *key) const;
    // Null when the member is missing or null; throws when it is not an array.
    const nlohmann::json *array(const char *key) const;
    // An empty object when the member is missing or null.
    JsonIn object(const char *key) const;
    // Calls f with a reader for each element, which must be an object.
    void forEachObject(const char *key, const std::function<void(const JsonIn &)> &f) const;
    // The member as it is, or null when missing (any JSON type).
    const nlohmann::json *raw(const char *key) const;

    // Reads a number out of any value (element of an array, for example).
    double numberAt(const nlohmann::json &v, const QString &where) const;
    QString pathOf(const char *key) const;
    [[noreturn]] static void typeError(const QString &where, const char *expected, const nlohmann::json &found);

private:
    static constexpr size_t kNoIndex = size_t(-1);
    JsonIn(const nlohmann::json *j, const JsonIn *parent, const char *key, size_t index)
        : _j(j), _parent(parent), _key(key), _index(index) {}
    QString path() const;

    // The path is built only when an error needs it: the parent reader, the
    // member name in it and, for an array element, the index.
    const nlohmann::json *_j;
    const JsonIn *_parent = nullptr;
    const char *_key = nullptr;
    size_t _index = kNoIndex;
};

} // namespace tamsel
