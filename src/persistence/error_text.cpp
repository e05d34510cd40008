/*
 * Turns an exception from opening, saving or exporting into a user-facing sentence followed by the
 * raw what() text. DecodeError details are sorted by substrings of the decoder's message, and
 * EncodeError gets one fixed sentence. Every other exception is read as a file failure from the
 * system's reason text.
 */
#include "persistence/error_text.h"

#include "model/models.h"
#include "persistence/safe_write.h"

#include <QRegularExpression>

namespace tamsel {

namespace {

// The sentence for a project text that could not be read.
QString decodeSentence(const QString &detail) {
    // Pulls line and column out of a parse error so the sentence can quote both numbers.
    static const QRegularExpression at(QStringLiteral("at line (\\d+), column (\\d+)"));
    if (detail.startsWith(QStringLiteral("parse error"))) {
        if (const auto m = at.match(detail); m.hasMatch())
            return QStringLiteral("第 %1 行第 %2 列：不是有效的 JSON").arg(m.captured(1), m.captured(2));
        return QStringLiteral("不是有效的 JSON");
    }
    // Checked in order, and the first match wins; a detail matching none gets the general
    // sentence.
    if (detail.contains(QStringLiteral("does not fit in a 32-bit integer")))
        return QStringLiteral("项目文件中有整数超出范围");
    if (detail.contains(QStringLiteral(": expected "))) return QStringLiteral("项目文件中有一项的类型不对");
    if (detail.contains(QStringLiteral("too large"))) return QStringLiteral("文件太大，无法读取");
    return QStringLiteral("不是有效的项目文件");
}

// The sentence for a file the system refused, from the reason it gave.
QString fileSentence(const QString &detail, bool writing) {
    // Entries with no sentence are permission failures, whose sentence depends on whether the file
    // was being read or written. The first reason found in table order wins.
    static const std::pair<const char *, const char *> reasons[] = {
        {"Permission denied", nullptr},
        {"Operation not permitted", nullptr},
        {"No such file or directory", "文件或文件夹不存在"},
        {"Not a directory", "路径中有一段不是文件夹"},
        {"Is a directory", "该名称已是一个文件夹"},
        {"No space left on device", "磁盘空间不足"},
        {"Disk quota exceeded", "磁盘空间不足"},
        {"Read-only file system", "磁盘是只读的"},
        {"File name too long", "文件名太长"},
    };
    for (const auto &[reason, sentence] : reasons) {
        if (!detail.contains(QLatin1StringView(reason))) continue;
        if (sentence) return QString::fromUtf8(sentence);
        return writing ? QStringLiteral("没有写入权限") : QStringLiteral("没有读取权限");
    }
    return writing ? QStringLiteral("无法写入文件") : QStringLiteral("无法读取文件");
}

} // namespace

QString errorMessage(const std::exception &error, bool writing) {
    const QString detail = QString::fromUtf8(error.what());
    QString sentence;
    if (dynamic_cast<const DecodeError *>(&error)) sentence = decodeSentence(detail);
    else if (dynamic_cast<const EncodeError *>(&error)) sentence = QStringLiteral("项目中有无效的数值，无法保存");
    else sentence = fileSentence(detail, writing);
    return sentence + u'\n' + detail;
}

} // namespace tamsel
