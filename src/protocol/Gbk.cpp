#include "protocol/Gbk.h"

#include <algorithm>
#include <cerrno>
#include <iconv.h>

namespace orvandel::protocol {
namespace {

// Length of the UTF-8 sequence that starts with `lead`; 1 for a stray byte.
int utf8SequenceLength(unsigned char lead)
{
    if (lead >= 0xF0)
        return 4;
    if (lead >= 0xE0)
        return 3;
    if (lead >= 0xC0)
        return 2;
    return 1;
}

// Converts with iconv, writing "?" for every unconvertible unit; `skip` says how many input
// bytes that unit spans.
QByteArray convert(const char* to, const char* from, const QByteArray& input,
                   int (*skip)(const char*, size_t))
{
    QByteArray output;
    if (input.isEmpty())
        return output;
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1))
        return output;

    output.resize(input.size() * 2 + 8);
    char* in = const_cast<char*>(input.constData());
    size_t inLeft = static_cast<size_t>(input.size());
    char* out = output.data();
    size_t outLeft = static_cast<size_t>(output.size());

    while (inLeft > 0) {
        if (iconv(cd, &in, &inLeft, &out, &outLeft) != static_cast<size_t>(-1))
            break;
        if (errno == E2BIG) {
            const qsizetype used = out - output.data();
            output.resize(output.size() * 2);
            out = output.data() + used;
            outLeft = static_cast<size_t>(output.size() - used);
            continue;
        }
        // EILSEQ or EINVAL: replace the offending unit and go on after it.
        if (outLeft < 1) {
            const qsizetype used = out - output.data();
            output.resize(output.size() * 2);
            out = output.data() + used;
            outLeft = static_cast<size_t>(output.size() - used);
        }
        *out++ = '?';
        --outLeft;
        const size_t n = std::min(static_cast<size_t>(skip(in, inLeft)), inLeft);
        in += n;
        inLeft -= n;
    }
    output.resize(out - output.data());
    iconv_close(cd);
    return output;
}

int skipUtf8(const char* p, size_t left)
{
    int n = utf8SequenceLength(static_cast<unsigned char>(*p));
    // Never swallow bytes that are not continuation bytes of this sequence.
    for (int i = 1; i < n; ++i) {
        if (static_cast<size_t>(i) >= left || (static_cast<unsigned char>(p[i]) & 0xC0) != 0x80)
            return i;
    }
    return n;
}

int skipOne(const char*, size_t)
{
    return 1;
}

} // namespace

QByteArray ToGbk(const QString& text)
{
    return convert("CP936", "UTF-8", text.toUtf8(), skipUtf8);
}

QString FromGbk(const QByteArray& bytes)
{
    return QString::fromUtf8(convert("UTF-8", "CP936", bytes, skipOne));
}

QString ThroughGbk(const QString& text)
{
    return FromGbk(ToGbk(text));
}

QByteArray GbkToUtf8(const QByteArray& gbk)
{
    const bool ascii =
        std::all_of(gbk.cbegin(), gbk.cend(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    return ascii ? gbk : FromGbk(gbk).toUtf8();
}

} // namespace orvandel::protocol
