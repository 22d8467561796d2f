/*
 * Turns finished English export messages into Japanese and words the notices of a completed save.
 * Translation works backwards from the text: each English form becomes a regular expression, the
 * first one that matches yields the filled-in values, and these go into the Japanese form paired
 * with it. A value that is a system reason is looked up in a second table keyed by errno code.
 * Text that matches no entry comes back unchanged, so an unknown message is still shown as it was
 * given.
 */
#include "main_window/exportmessages.h"

#include "export/exportfolder.h"

#include <cerrno>
#include <utility>

#include <QDir>
#include <QFileInfo>
#include <QList>
#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace exportmessages {

namespace {

struct Form
{
    QString english; // as the writers make it, %1 ... for what is filled in
    QString japanese;
    // Only this argument goes through japaneseReason(): in "%1 could not be created: %2" it is 2,
    // so the file name in %1 is copied untouched.
    int reasonArgument = 0; // the number of the argument that is a system reason, 0 for none
};

// The forms are tried from the top and the first match wins, so a form broad enough to match
// another's message has to stand below it. Outside its placeholders the English must equal the
// incoming text exactly, or the message stays untranslated. The Japanese may reorder the numbers
// or drop some, but may use only numbers that its English form has.
const QList<Form> &forms()
{
    static const QList<Form> all {
        {u"%1 exists already; nothing was written."_s, u"%1 は既にあります｡何も書き込んでいません｡"_s},
        {u"%1 exists already; it was left as it is."_s, u"%1 は既にあります｡そのままにしました｡"_s},
        {u"%1 is no regular file; it was left as it is."_s,
            u"%1 は通常のﾌｧｲﾙではありません｡そのままにしました｡"_s},
        {u"%1 names no file; nothing was written."_s, u"%1 はﾌｧｲﾙを指していません｡何も書き込んでいません｡"_s},
        {u"%1 could not be created: %2"_s, u"%1 を作成できませんでした｡(%2)"_s, 2},
        {u"%1 could not be written: %2"_s, u"%1 に書き込めませんでした｡(%2)"_s, 2},
        {u"The folder %1 does not exist."_s, u"ﾌｫﾙﾀﾞ %1 がありません｡"_s},
        {u"The folder %1 cannot be opened: %2"_s, u"ﾌｫﾙﾀﾞ %1 を開けません｡(%2)"_s, 2},
        {u"The save of %1 was cancelled; nothing was written."_s,
            u"%1 の保存を取り消しました｡何も書き込んでいません｡"_s},
        {u"The save into %1 was cancelled; the %2 files it had written were removed."_s,
            u"%1 への保存を取り消しました｡書き込んだ %2 個のﾌｧｲﾙは削除しました｡"_s},
        {u"The save into %1 was cancelled; %2 of the files it wrote could not be removed."_s,
            u"%1 への保存を取り消しました｡書き込んだﾌｧｲﾙのうち %2 個を削除できませんでした｡"_s},
        {u"There is no cell to write."_s, u"書き込む画像がありません｡"_s},
        {u"There is no picture to cut."_s, u"分割する画像がありません｡"_s},
        {u"There are no cells to animate."_s, u"ｱﾆﾒｰｼｮﾝにする画像がありません｡"_s},
        {u"A grid of %1 x %2 cells cannot be cut."_s, u"%1×%2 には分割できません｡"_s},
        {u"A picture of %1 x %2 pixels has no pixel for each of %3 x %4 cells."_s,
            u"%1×%2 ﾋﾟｸｾﾙの画像は %3×%4 に分割できません｡"_s},
        {u"The cell could not be encoded: %1"_s, u"画像を符号化できませんでした｡(%1)"_s},
        {u"This system cannot write %1 files (the Qt image format plugins are missing)."_s,
            u"このｼｽﾃﾑでは %1 のﾌｧｲﾙを書き込めません｡(Qt の画像形式ﾌﾟﾗｸﾞｲﾝがありません)"_s},
        {u"An interval of %1 ms is too short for an animation."_s,
            u"%1 ﾐﾘ秒の間隔はｱﾆﾒｰｼｮﾝには短すぎます｡"_s},
        {u"A GIF picture is at most 65535 pixels wide and high."_s,
            u"GIF の画像の幅と高さは 65535 ﾋﾟｸｾﾙまでです｡"_s},
        {u"The GIF encoder could not start: %1"_s, u"GIF の符号化を始められませんでした｡"_s},
        {u"The colours of frame %1 could not be reduced to a palette%2"_s,
            u"ﾌﾚｰﾑ %1 の色をﾊﾟﾚｯﾄに減らせませんでした｡"_s},
        {u"The GIF encoder failed%1"_s, u"GIF の符号化に失敗しました｡"_s},
        {u"A WebP picture is at most %1 pixels wide and high."_s,
            u"WebP の画像の幅と高さは %1 ﾋﾟｸｾﾙまでです｡"_s},
        {u"The WebP encoder could not start."_s, u"WebP の符号化を始められませんでした｡"_s},
        {u"The WebP encoder failed on a frame."_s, u"WebP の符号化がﾌﾚｰﾑの途中で失敗しました｡"_s},
        {u"The WebP encoder could not put the frames together."_s, u"WebP のﾌﾚｰﾑをまとめられませんでした｡"_s},
        {u"There are no cells to write."_s, u"書き込む画像がありません｡"_s},
        {u"There are no cells to lay out."_s, u"並べる画像がありません｡"_s},
        {u"%1 cells do not fit a grid of %2 x %3."_s, u"%1 個の画像は %2×%3 に収まりません｡"_s},
        {u"The cells are not all of one size."_s, u"画像の大きさがそろっていません｡"_s},
        {u"A picture of %1 x %2 cells of %3 x %4 pixels is larger than %5 pixels."_s,
            u"%3×%4 ﾋﾟｸｾﾙの画像を %1×%2 に並べると %5 ﾋﾟｸｾﾙを超えます｡"_s},
        {u"There is no memory for a picture of %1 x %2 pixels."_s,
            u"%1×%2 ﾋﾟｸｾﾙの画像のためのﾒﾓﾘがありません｡"_s},
        {u"The frames' delays do not match the cells."_s, u"ﾌﾚｰﾑの間隔が画像の数と合いません｡"_s},
        {u"The frames' durations do not match the cells."_s, u"ﾌﾚｰﾑの間隔が画像の数と合いません｡"_s},
    };
    return all;
}

// %1 ... in a form.
const QRegularExpression placeholder(u"%(\\d)"_s);

// The English form as a pattern that captures what was filled in, in the order of the numbers.
QRegularExpression patternOf(const QString &english, QList<int> &numbers)
{
    // For "%1 could not be created: %2" the pattern amounts to ^(.*) could not be created: (.*)$
    // and numbers becomes 1, 2.
    QString pattern = u"^"_s;
    qsizetype from = 0;
    for (const QRegularExpressionMatch &match : placeholder.globalMatch(english)) {
        // Escaping keeps the full stops and brackets of the wording from acting as pattern syntax.
        // The groups are greedy: if the wording between two values also occurs inside one of them,
        // the split falls at its last occurrence.
        pattern += QRegularExpression::escape(english.mid(from, match.capturedStart() - from)) + u"(.*)"_s;
        numbers.append(match.captured(1).toInt());
        from = match.capturedEnd();
    }
    pattern += QRegularExpression::escape(english.mid(from)) + u'$';
    // File names may contain line breaks, which a dot does not match by default.
    return QRegularExpression(pattern, QRegularExpression::DotMatchesEverythingOption);
}

// Keyed by errno code, not by English text, so the wording that ExportFolder::reason() gives is
// not repeated here.
const QList<std::pair<int, QString>> &reasons()
{
    static const QList<std::pair<int, QString>> all {
        {ENOENT, u"ﾌｧｲﾙまたはﾌｫﾙﾀﾞがありません"_s},
        {ENOTDIR, u"ﾌｫﾙﾀﾞではありません"_s},
        {EISDIR, u"ﾌｫﾙﾀﾞです"_s},
        {EACCES, u"許可がありません"_s},
        {EPERM, u"操作が許可されていません"_s},
        {EROFS, u"読み取り専用のﾌｧｲﾙｼｽﾃﾑです"_s},
        {ENOSPC, u"ﾃﾞｨｽｸに空きがありません"_s},
#ifdef EDQUOT
        {EDQUOT, u"ﾃﾞｨｽｸの割り当てを超えました"_s},
#endif
        {EFBIG, u"ﾌｧｲﾙが大きすぎます"_s},
        {EEXIST, u"既にあります"_s},
        {EIO, u"入出力ｴﾗｰです"_s},
        {ENAMETOOLONG, u"名前が長すぎます"_s},
#ifdef ELOOP
        {ELOOP, u"ｼﾝﾎﾞﾘｯｸﾘﾝｸが多すぎます"_s},
#endif
        {EMFILE, u"開いているﾌｧｲﾙが多すぎます"_s},
        {ENFILE, u"開いているﾌｧｲﾙが多すぎます"_s},
        {ENOMEM, u"ﾒﾓﾘが足りません"_s},
        {EBUSY, u"使用中です"_s},
        {EINVAL, u"無効な引数です"_s},
        {EXDEV, u"別のﾌｧｲﾙｼｽﾃﾑです"_s},
    };
    return all;
}

} // namespace

QString japaneseReason(const QString &reason)
{
    // Works by reversal: the text of each listed code is produced afresh and compared with the
    // given one, which must be equal in full.
    for (const auto &[error, text] : reasons()) {
        if (ExportFolder::reason(error) == reason)
            return text;
    }
    return reason;
}

QString japanese(const QString &message)
{
    for (const Form &form : forms()) {
        QList<int> numbers;
        const QRegularExpressionMatch match = patternOf(form.english, numbers).match(message);
        if (!match.hasMatch())
            continue;
        // Filled in one pass, so that a name holding "%2" stays as it is.
        QString said;
        qsizetype from = 0;
        for (const QRegularExpressionMatch &at : placeholder.globalMatch(form.japanese)) {
            said += form.japanese.mid(from, at.capturedStart() - from);
            const int number = at.captured(1).toInt();
            // Group 0 is the whole match, hence the + 1. With "%3×%4 ... %1×%2 ... %5" and
            // captures 3, 2, 100, 50, 5000, the first placeholder is 3, found at index 2, so group
            // 3 gives 100. A number absent from the English form would give index -1 and insert
            // the whole message.
            const QString filled = match.captured(int(numbers.indexOf(number)) + 1);
            said += number == form.reasonArgument ? japaneseReason(filled) : filled;
            from = at.capturedEnd();
        }
        return said + form.japanese.mid(from);
    }
    return message;
}

QString savedCell(const QStringList &files)
{
    // value(0) yields an empty string for an empty list, where first() would assert.
    return u"画像を %1 に保存しました｡"_s.arg(QDir::toNativeSeparators(files.value(0)));
}

QString savedCells(const QStringList &files)
{
    if (files.isEmpty())
        return u"保存する画像はありませんでした｡"_s;
    // The folder is taken from the first file alone and the range from the first and last, so the
    // list must be in order and lie in one folder.
    const QFileInfo first(files.constFirst());
    const QString names = files.size() == 1
        ? first.fileName()
        : u"%1 ～ %2"_s.arg(first.fileName(), QFileInfo(files.constLast()).fileName());
    // The arg() overload with several strings replaces all placeholders in one pass, so a folder
    // or file name that contains "%3" is not filled in again.
    return u"%1 個の画像をﾌｫﾙﾀﾞ %2 に保存しました｡(%3)"_s.arg(
        QString::number(files.size()), QDir::toNativeSeparators(first.absolutePath()), names);
}

QString savedAnimation(const QStringList &files)
{
    return u"ｱﾆﾒｰｼｮﾝを %1 に保存しました｡"_s.arg(QDir::toNativeSeparators(files.value(0)));
}

QString unknownSuffix(const QString &path, const QString &offered)
{
    return u"%1: 書き込めるのは %2 のﾌｧｲﾙだけです｡"_s.arg(QDir::toNativeSeparators(path), offered);
}

} // namespace exportmessages
