// libFuzzer target for the search's folding and matching: every shortcut (blocks of sixteen
// bytes, probes, the sieve) must agree with folding one character at a time, whatever the
// bytes, and the server's expression for a pattern must match as the pattern does. Built and
// run by scripts/fuzz.sh.
#include "platform/db/SearchFold.h"

#include <QRegularExpression>
#include <QStringDecoder>
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

std::string Folded(const std::string& text)
{
    TFoldedText folded;
    folded.AppendFolded(reinterpret_cast<const unsigned char*>(text.data()), text.size());
    return std::string(folded.Data(), folded.Size());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    // The first byte tells how much of the rest is the pattern.
    const size_t patternLength = std::min<size_t>(data[0] % 24, size - 1);
    const std::string pattern(reinterpret_cast<const char*>(data) + 1, patternLength);
    const std::string text(reinterpret_cast<const char*>(data) + 1 + patternLength,
                           size - 1 - patternLength);
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());

    const std::string folded = Folded(text);
    QString reference;
    FoldUtf8ToUtf16(bytes, int(text.size()), reference);
    // The fold keeps a leading byte-order mark as a character; so must the decoding that
    // compares it, or every text beginning with one would count as a disagreement.
    QStringDecoder keepingMark(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom);
    const QString decoded = keepingMark(QByteArrayView(folded.data(), qsizetype(folded.size())));
    if (decoded != reference)
        abort();

    const QString p = QString::fromUtf8(pattern.data(), qsizetype(pattern.size()));
    for (const QChar escape : { QChar(), QChar(u'\\') }) {
        const TLikePattern like(reinterpret_cast<const char16_t*>(p.utf16()), int(p.size()), escape);
        if (like.Matches(bytes, text.size()) != like.MatchesFolded(folded.data(), folded.size()))
            abort();
    }

    // The server's expression for the pattern finds what the like finds, in text the server
    // could hold (valid UTF-8); Qt's expressions read the subset it is written in alike.
    if (QString::fromUtf8(text.data(), qsizetype(text.size())).toUtf8()
        == QByteArray(text.data(), qsizetype(text.size()))) {
        const TLikePattern like(reinterpret_cast<const char16_t*>(p.utf16()), int(p.size()), QChar());
        // Qt's "$" also matches before a last line break, the server's only at the end.
        const QRegularExpression re(LikeAsFoldedRegex(p).chopped(1) + QStringLiteral("\\z"),
                                    QRegularExpression::DotMatchesEverythingOption);
        if (!re.isValid()
            || re.match(QString::fromUtf8(text.data(), qsizetype(text.size()))).hasMatch()
                != like.Matches(bytes, text.size()))
            abort();
    }

    const TLiteralRun run(Folded(pattern));
    const char* at = run.FindIn(folded.data(), folded.size());
    const size_t expected = std::string_view(folded).find(run.Bytes());
    if ((at ? size_t(at - folded.data()) : std::string_view::npos) != expected)
        abort();
    if (expected != std::string_view::npos && !run.MayOccurIn(bytes, text.size()))
        abort();
    return 0;
}
