#include "platform/core/Texts.h"

#include <QList>
#include <algorithm>
#include <bitset>
#include <cerrno>
#include <iconv.h>

namespace {

// One converter per direction and thread, opened on first use. glibc's "CP932" is the Microsoft
// table; "SHIFT_JIS" would refuse the NEC and IBM extensions.
struct Converter {
    iconv_t handle;
    Converter(const char* to, const char* from) : handle(iconv_open(to, from)) {}
    ~Converter() {
        if (handle != iconv_t(-1))
            iconv_close(handle);
    }
};

Converter& Decoder() {
    thread_local Converter decoder("UTF-8", "CP932");
    return decoder;
}

Converter& Encoder() {
    thread_local Converter encoder("CP932", "UTF-8");
    return encoder;
}

// Converts as much as it can, handing over the output piece by piece; returns the number of input
// bytes taken and leaves the reason in errno.
std::size_t ConvertSome(iconv_t cd, const char* in, std::size_t inLength,
                        const std::function<void(std::string_view)>& take) {
    char buffer[16384];
    char* src = const_cast<char*>(in);
    std::size_t left = inLength;
    while (left > 0) {
        char* dst = buffer;
        std::size_t room = sizeof buffer;
        errno = 0;
        std::size_t rc = iconv(cd, &src, &left, &dst, &room);
        if (dst != buffer)
            take(std::string_view(buffer, static_cast<std::size_t>(dst - buffer)));
        if (rc == std::size_t(-1) && errno != E2BIG)
            break;
    }
    if (left == 0)
        errno = 0;
    return inLength - left;
}

// Which bytes and byte pairs glibc's decoder takes as characters, asked of the decoder itself one
// lead byte at a time, so that checking a text needs no conversion of it. The decoder keeps no
// state between characters, so a text is valid exactly when each of its characters is.
class Cp932Table {
public:
    Cp932Table() {
        for (int b = 0; b < 256; ++b) {
            const char one[1] = {static_cast<char>(b)};
            const int rc = Probe(one, 1);
            m_kind[b] = rc == 0 ? kSingle : rc == EINVAL ? kLead : kInvalid;
        }
    }

    // Offset of the first byte that does not start a valid character, or npos.
    std::size_t FirstInvalid(std::string_view bytes) {
        const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
        const std::size_t size = bytes.size();
        std::size_t at = 0;
        while (at < size) {
            const unsigned char byte = data[at];
            if (m_kind[byte] == kSingle) {
                ++at;
            } else if (m_kind[byte] == kLead && at + 1 < size && TrailValid(byte, data[at + 1])) {
                at += 2;
            } else {
                return at;
            }
        }
        return std::string_view::npos;
    }

private:
    enum Kind : unsigned char { kSingle, kLead, kInvalid };

    static int Probe(const char* bytes, std::size_t length) {
        iconv_t cd = Decoder().handle;
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
        char* src = const_cast<char*>(bytes);
        char out[16];
        char* dst = out;
        std::size_t room = sizeof out;
        if (iconv(cd, &src, &length, &dst, &room) != std::size_t(-1) && length == 0)
            return 0;
        return errno == EINVAL ? EINVAL : EILSEQ;
    }

    bool TrailValid(unsigned char lead, unsigned char trail) {
        if (!m_bAsked[lead]) {
            for (int t = 0; t < 256; ++t) {
                const char pair[2] = {static_cast<char>(lead), static_cast<char>(t)};
                m_trail[lead][t] = Probe(pair, 2) == 0;
            }
            m_bAsked[lead] = true;
        }
        return m_trail[lead][trail];
    }

    Kind m_kind[256];
    bool m_bAsked[256] = {};
    std::bitset<256> m_trail[256];
};

} // namespace

bool IsCp932LeadByte(unsigned char byte) {
    return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
}

void DecodeCp932(std::string_view bytes, const std::function<void(std::string_view utf8)>& take) {
    iconv_t cd = Decoder().handle;
    std::size_t at = 0;
    while (at < bytes.size()) {
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
        at += ConvertSome(cd, bytes.data() + at, bytes.size() - at, take);
        if (at < bytes.size()) {
            take("\xEF\xBF\xBD");
            // A bad pair of bytes is one character: skip the trail byte too unless it starts text.
            unsigned char lead = static_cast<unsigned char>(bytes[at]);
            at += (IsCp932LeadByte(lead) && at + 1 < bytes.size() &&
                   static_cast<unsigned char>(bytes[at + 1]) >= 0x40)
                      ? 2
                      : 1;
        }
    }
}

QString FromCp932(std::string_view bytes) {
    std::string utf8;
    utf8.reserve(bytes.size() * 3 / 2);
    DecodeCp932(bytes, [&utf8](std::string_view piece) { utf8 += piece; });
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

QString FromCp932Start(std::string_view bytes, int count) {
    // A character takes one or two bytes and is decoded looking at no byte past its own two, so
    // the first 2 × count + 2 bytes decode to the same first count + 1 characters as the whole.
    const std::size_t room = 2 * static_cast<std::size_t>(std::max(0, count)) + 2;
    QString text = FromCp932(bytes.substr(0, room));
    if (text.size() > count)
        return text.left(count) + QStringLiteral("…");
    return text;
}

namespace {

// UTF-8 to code page 932; each character it cannot hold becomes `replacement`.
std::string EncodeCp932(std::string_view utf8, std::string_view replacement,
                        std::vector<std::size_t>* unmappable) {
    iconv_t cd = Encoder().handle;
    std::string out;
    out.reserve(utf8.size());
    std::size_t at = 0;
    while (at < utf8.size()) {
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
        at += ConvertSome(cd, utf8.data() + at, utf8.size() - at,
                          [&out](std::string_view piece) { out += piece; });
        if (at < utf8.size()) {
            out += replacement;
            if (unmappable)
                unmappable->push_back(at);
            // Skip the whole sequence of the character that has no code page 932 form.
            ++at;
            while (at < utf8.size() && (static_cast<unsigned char>(utf8[at]) & 0xC0) == 0x80)
                ++at;
        }
    }
    return out;
}

} // namespace

std::string ToCp932(const QString& text) {
    const QByteArray utf8 = text.toUtf8();
    return EncodeCp932(std::string_view(utf8.constData(), static_cast<std::size_t>(utf8.size())), "?",
                       nullptr);
}

std::string Utf8ToCp932(std::string_view utf8, std::vector<std::size_t>* unmappable) {
    return EncodeCp932(utf8, "\x81\xAC" /* 〓 */, unmappable);
}

QString DescribeUtf8Character(std::string_view utf8, std::size_t offset) {
    const unsigned char lead = static_cast<unsigned char>(utf8[offset]);
    const std::size_t length = std::min<std::size_t>(lead >= 0xF0   ? 4
                                                     : lead >= 0xE0 ? 3
                                                     : lead >= 0xC0 ? 2
                                                                    : 1,
                                                     utf8.size() - offset);
    const QString character = QString::fromUtf8(utf8.data() + offset, static_cast<qsizetype>(length));
    return QStringLiteral("\"%1\" (U+%2)")
        .arg(character, QString::number(character.toUcs4().value(0), 16).toUpper().rightJustified(4, u'0'));
}

std::size_t FirstInvalidCp932(std::string_view bytes) {
    thread_local Cp932Table table;
    return table.FirstInvalid(bytes);
}

std::size_t Utf8SequenceLength(std::string_view bytes, std::size_t at) {
    const unsigned char lead = static_cast<unsigned char>(bytes[at]);
    if (lead < 0x80)
        return 1;
    std::size_t length;
    unsigned codePoint;
    if (lead >= 0xC2 && lead <= 0xDF)
        length = 2, codePoint = lead & 0x1F;
    else if (lead >= 0xE0 && lead <= 0xEF)
        length = 3, codePoint = lead & 0x0F;
    else if (lead >= 0xF0 && lead <= 0xF4)
        length = 4, codePoint = lead & 0x07;
    else
        return 0;
    if (bytes.size() - at < length)
        return 0;
    for (std::size_t i = 1; i < length; ++i) {
        const unsigned char c = static_cast<unsigned char>(bytes[at + i]);
        if ((c & 0xC0) != 0x80)
            return 0;
        codePoint = codePoint << 6 | (c & 0x3F);
    }
    const unsigned minimum = length == 2 ? 0x80 : length == 3 ? 0x800 : 0x10000;
    if (codePoint < minimum || codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF))
        return 0;
    return length;
}

std::size_t FirstInvalidUtf8(std::string_view bytes) {
    for (std::size_t at = 0; at < bytes.size();) {
        const std::size_t length = Utf8SequenceLength(bytes, at);
        if (length == 0)
            return at;
        at += length;
    }
    return std::string_view::npos;
}

std::string FileNameLower(std::string_view bytes) {
    std::string out(bytes);
    const bool shiftJis = FirstInvalidUtf8(bytes) != std::string_view::npos;
    for (std::size_t i = 0; i < out.size(); ++i) {
        const char c = out[i];
        if (shiftJis && IsCp932LeadByte(static_cast<unsigned char>(c)))
            ++i;
        else if (c >= 'A' && c <= 'Z')
            out[i] = static_cast<char>(c - 'A' + 'a');
    }
    return out;
}
