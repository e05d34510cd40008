/*
 * Checks that errorMessage turns each kind of failure into two lines: a Chinese sentence chosen
 * from the exception and from whether it happened while reading or writing, then the exception's
 * own detail. Each case is a callable that throws, either through real code (Project::decode,
 * Project::encode, writeFileAtomic) or by throwing a StorageError directly. messageOf runs it
 * inside a try block and formats what it catches, and the test splits the result on the newline.
 */
#include "persistence/error_text.h"

#include "model/models.h"
#include "persistence/safe_write.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtNumeric>

#include <gtest/gtest.h>

#include <functional>

using namespace tamsel;
using namespace Qt::StringLiterals;

namespace {

// The message for whatever `fail` throws.
QString messageOf(const std::function<void()> &fail, bool writing) {
    try {
        fail();
    } catch (const std::exception &e) {
        return errorMessage(e, writing);
    }
    // Reached only when fail returns normally: the case is recorded as a failure, and the empty
    // text then also fails the two-line check.
    ADD_FAILURE() << "nothing thrown";
    return {};
}

} // namespace

TEST(ErrorText, AChineseSentenceThenTheDetailAsItCame) {
    QTemporaryDir dir;
    // A plain file named "file" makes every path under it impossible, so writing file/plan.json
    // fails because one path segment is not a folder.
    QFile blocker(dir.filePath(u"file"_s));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const QString underFile = dir.filePath(u"file/plan.json"_s);
    // Each decode case is a closure that only runs when messageOf calls it, so its DecodeError is
    // thrown inside the try block.
    const auto decode = [](const char *text) { return [text] { Project::decode(QByteArrayView(text)); }; };
    // An infinite zoom can be held in memory but not encoded, which gives the invalid-number case
    // on save.
    const Project badZoom = Project::demo().copyWith({.viewState = ViewState{.zoom = qInf()}});

    struct Case {
        std::function<void()> fail;
        bool writing;
        QString sentence;
        QString detail; // the start of the second line
    };
    const Case cases[] = {
        {decode("no"), false, u"第 1 行第 2 列：不是有效的 JSON"_s, u"parse error at line 1, column 2: syntax error"_s},
        {decode(R"({"cycle": {"durationMs": "x"}})"), false, u"项目文件中有一项的类型不对"_s,
         u"cycle.durationMs: expected a number, found string"_s},
        {decode(R"({"units": {"precision": 3000000000}})"), false, u"项目文件中有整数超出范围"_s, u"units.precision: "_s},
        {[&] { badZoom.encode(); }, true, u"项目中有无效的数值，无法保存"_s, u"project.viewState.zoom: inf"_s},
        {[&] { writeFileAtomic(underFile, "x"); }, true, u"路径中有一段不是文件夹"_s, underFile + u": "_s},
        {[] { throw StorageError::at(u"/data/plan.json"_s, u"Permission denied"_s); }, true, u"没有写入权限"_s,
         u"/data/plan.json: Permission denied"_s},
        {[] { throw StorageError::at(u"/data/plan.json"_s, u"Permission denied"_s); }, false, u"没有读取权限"_s,
         u"/data/plan.json: Permission denied"_s},
        {[] { throw StorageError::at(u"/x"_s, u"No space left on device"_s); }, true, u"磁盘空间不足"_s, u"/x: "_s},
        {[] { throw StorageError(u"the encoder broke"_s); }, true, u"无法写入文件"_s, u"the encoder broke"_s},
    };
    for (const Case &c : cases) {
        const QStringList lines = messageOf(c.fail, c.writing).split(u'\n');
        ASSERT_EQ(lines.size(), 2) << c.sentence.toStdString();
        EXPECT_EQ(lines[0], c.sentence);
        // Only the start of the detail is compared, because the system's wording after the path or
        // field name can vary.
        EXPECT_TRUE(lines[1].startsWith(c.detail)) << lines[1].toStdString();
    }
}
