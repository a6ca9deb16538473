/*
 * Reads and writes INI text as a flat map of names to values, where a section becomes a "section/"
 * prefix of its names. Names are escaped with %XX, %UXXXX and "\" for "/". Values are kept raw
 * unless they need double quotes, inside which C-style escapes are used. ParseIni switches to its
 * `earlier` reading when the first line that is neither blank nor a comment is a [General]
 * heading. Escapes are then decoded in unquoted values too, and "@Type(...)" forms are recognised.
 * FormatIni writes the names without a section first, then each section under its heading.
 */
#include "IniFormat.h"

#include <array>
#include <optional>
#include <utility>
#include <vector>

#include "storage/TextFile.h"

namespace brisko {

namespace {

constexpr std::string_view kBlanks = " \t";

// Strips spaces and tabs at both ends; a line of blanks gives an empty view. Example: " a b\t"
// gives "a b".
std::string_view Trimmed(std::string_view s) {
    const auto first = s.find_first_not_of(kBlanks);
    if (first == std::string_view::npos)
        return {};
    return s.substr(first, s.find_last_not_of(kBlanks) - first + 1);
}

// -1 marks a character that is no hex digit; both cases are read.
int HexDigit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Only a is folded to lower case, so b must be given in lower case: SameLetters("GENERAL",
// "general") holds, SameLetters("general", "General") does not.
bool SameLetters(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const char x = (a[i] >= 'A' && a[i] <= 'Z') ? static_cast<char>(a[i] + 32) : a[i];
        if (x != b[i])
            return false;
    }
    return true;
}

// A UTF-16 code unit of a numeric escape, as the earlier versions read them.
void AppendCodeUnit(std::string& out, unsigned unit) {
    // Only the low 16 bits count. A lone surrogate half becomes U+FFFD because it cannot be
    // written as UTF-8.
    unit &= 0xFFFF;
    AppendUtf8(out, unit >= 0xD800 && unit <= 0xDFFF ? char32_t{0xFFFD} : char32_t{unit});
}

// The C escape letters and the characters they stand for, used to read and, except "?" and "'", to
// write.
constexpr std::array<std::pair<char, char>, 11> kEscapes = {{{'a', '\a'},
                                                             {'b', '\b'},
                                                             {'f', '\f'},
                                                             {'n', '\n'},
                                                             {'r', '\r'},
                                                             {'t', '\t'},
                                                             {'v', '\v'},
                                                             {'"', '"'},
                                                             {'?', '?'},
                                                             {'\'', '\''},
                                                             {'\\', '\\'}}};

// Decodes the escape at s[i] (a backslash) into out and returns the index after it. A backslash
// that starts no escape is kept as it stands: it was typed, not written by the program.
std::size_t DecodeEscape(std::string_view s, std::size_t i, std::string& out) {
    // A backslash at the very end is kept.
    if (i + 1 >= s.size()) {
        out += '\\';
        return i + 1;
    }
    const char c = s[i + 1];
    for (const auto& [letter, meaning] : kEscapes) {
        if (c == letter) {
            out += meaning;
            return i + 2;
        }
    }
    std::size_t j = i + 2;
    unsigned unit = 0;
    // \x takes as many hex digits as follow and keeps the low 16 bits: "\x12345" gives U+2345. A
    // "\x" with no digit after it falls to the last branch and its backslash is kept.
    if (c == 'x' && j < s.size() && HexDigit(s[j]) >= 0) {
        for (; j < s.size() && HexDigit(s[j]) >= 0; ++j)
            unit = ((unit << 4) | static_cast<unsigned>(HexDigit(s[j]))) & 0xFFFF;
    } else if (c >= '0' && c <= '7') {
        // Octal digits start right after the backslash, with no limit on their count: "\101" gives
        // "A".
        for (j = i + 1; j < s.size() && s[j] >= '0' && s[j] <= '7'; ++j)
            unit = ((unit << 3) | static_cast<unsigned>(s[j] - '0')) & 0xFFFF;
    } else {
        out += '\\';
        return i + 1;
    }
    AppendCodeUnit(out, unit);
    return j;
}

std::string DecodeEscapes(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size();) {
        if (s[i] == '\\') {
            i = DecodeEscape(s, i, out);
        } else {
            out += s[i++];
        }
    }
    return out;
}

// The text of a value that is one string in double quotes; nothing for any other value.
std::optional<std::string> QuotedText(std::string_view value) {
    // The value must open with a quote, and its first unescaped quote must be the last character.
    // So "a\"b" gives a"b, while "a"b and an unclosed "ab give nothing.
    if (value.size() < 2 || value.front() != '"')
        return std::nullopt;
    std::string out;
    for (std::size_t i = 1; i < value.size();) {
        if (value[i] == '"') {
            if (i + 1 != value.size())
                return std::nullopt;
            return out;
        }
        if (value[i] == '\\') {
            i = DecodeEscape(value, i, out);
        } else {
            out += value[i++];
        }
    }
    return std::nullopt;
}

// How an earlier version read its typed forms.
IniValue EarlierTypedForm(std::string text) {
    // The second member of the result is false only for the typed forms listed below. "@@x" gives
    // "@x" and "@String(ab)" gives "ab". Text that does not start with "@" or does not end with
    // ")" is kept as it is.
    if (text.size() < 2 || text.front() != '@')
        return {std::move(text), true};
    if (text[1] == '@')
        return {text.substr(1), true};
    if (text.back() != ')')
        return {std::move(text), true};
    if (text.rfind("@String(", 0) == 0)
        return {text.substr(8, text.size() - 9), true};
    for (const char* typed :
         {"@ByteArray(", "@Variant(", "@DateTime(", "@Rect(", "@Size(", "@Point(", "@Invalid("}) {
        if (text.rfind(typed, 0) == 0)
            return {std::move(text), false};
    }
    return {std::move(text), true};
}

// Names are spelled with %XX for Latin-1 characters, %UXXXX for others and "\" for "/".
std::string DecodeName(std::string_view name) {
    std::string out;
    std::vector<unsigned> pending;  // UTF-16 units of %U escapes, joined as pairs
    auto flush = [&] {
        // A high half followed by a low half makes one character: %UD83D%UDE00 gives U+1F600. Any
        // other unit goes through AppendCodeUnit.
        for (std::size_t k = 0; k < pending.size(); ++k) {
            const unsigned u = pending[k];
            if (u >= 0xD800 && u <= 0xDBFF && k + 1 < pending.size() && pending[k + 1] >= 0xDC00 &&
                pending[k + 1] <= 0xDFFF) {
                AppendUtf8(out, 0x10000 + ((u - 0xD800) << 10) + (pending[k + 1] - 0xDC00));
                ++k;
            } else {
                AppendCodeUnit(out, u);
            }
        }
        pending.clear();
    };
    for (std::size_t i = 0; i < name.size(); ++i) {
        auto hexAt = [&](std::size_t from, std::size_t count) -> int {
            if (from + count > name.size())
                return -1;
            int value = 0;
            for (std::size_t k = from; k < from + count; ++k) {
                if (HexDigit(name[k]) < 0)
                    return -1;
                value = value * 16 + HexDigit(name[k]);
            }
            return value;
        };
        // %U with four hex digits is collected rather than written, so that two in a row can form
        // a pair; any other character first writes what was collected.
        if (name[i] == '%' && i + 1 < name.size() && name[i + 1] == 'U' && hexAt(i + 2, 4) >= 0) {
            pending.push_back(static_cast<unsigned>(hexAt(i + 2, 4)));
            i += 5;
            continue;
        }
        flush();
        if (name[i] == '\\') {
            out += '/';
        } else if (name[i] == '%' && hexAt(i + 1, 2) >= 0) {
            AppendUtf8(out, static_cast<char32_t>(hexAt(i + 1, 2)));
            i += 2;
        } else {
            out += name[i];
        }
    }
    flush();
    return out;
}

// Letters, digits, "_", "-" and "." are kept and "/" becomes "\". Every other character is written
// by its code point, so a space is %20, é is %E9 and € is %U20AC.
std::string EncodeName(std::string_view name) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    auto hex = [&](unsigned value, int digits) {
        for (int shift = (digits - 1) * 4; shift >= 0; shift -= 4)
            out += kHex[(value >> shift) & 0xF];
    };
    for (std::size_t i = 0; i < name.size();) {
        const char c = name[i];
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
            c == '_' || c == '-' || c == '.') {
            out += c;
            ++i;
            continue;
        }
        if (c == '/') {
            out += '\\';
            ++i;
            continue;
        }
        char32_t code = 0;
        std::size_t length = DecodeUtf8(name, i, code);
        // A byte that is not valid UTF-8 is written as that byte: 0xFF alone gives %FF.
        if (length == 0) {
            code = static_cast<unsigned char>(c);
            length = 1;
        }
        i += length;
        if (code <= 0xFF) {
            out += '%';
            hex(code, 2);
        } else if (code <= 0xFFFF) {
            out += "%U";
            hex(code, 4);
        } else {
            // Beyond U+FFFF the character is written as a surrogate pair: U+1F600 gives
            // %UD83D%UDE00, which DecodeName joins again.
            out += "%U";
            hex(0xD800 + ((code - 0x10000) >> 10), 4);
            out += "%U";
            hex(0xDC00 + ((code - 0x10000) & 0x3FF), 4);
        }
    }
    return out;
}

// A name another form of which stands for another value: empty, or with a "/" at either end
// or twice in a row. Written back it would take that value's place.
bool IsPlainName(std::string_view name) {
    return !name.empty() && name.front() != '/' && name.back() != '/' &&
           name.find("//") == std::string_view::npos;
}

// Quotes are needed when the value opens with a double quote, starts or ends with a blank that
// reading would trim, or holds a control character. An empty value needs none.
bool NeedsQuotes(std::string_view text) {
    if (text.empty())
        return false;
    if (text.front() == '"' || kBlanks.find(text.front()) != std::string_view::npos ||
        kBlanks.find(text.back()) != std::string_view::npos)
        return true;
    for (char c : text) {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            return true;
    }
    return false;
}

void AppendValue(std::string& out, std::string_view text) {
    if (!NeedsQuotes(text)) {
        out += text;
        return;
    }
    static constexpr char kHex[] = "0123456789abcdef";
    out += '"';
    // After a numeric escape a hex digit would be read as part of it: it is escaped as well.
    bool afterNumber = false;
    for (char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        // After "\x1", a following "a" is written as "\x61". This branch leaves afterNumber set,
        // so every digit of a run of hex digits is escaped.
        if (afterNumber && HexDigit(c) >= 0) {
            out += "\\x";
            out += kHex[byte >> 4];
            out += kHex[byte & 0xF];
            continue;
        }
        afterNumber = false;
        bool named = false;
        for (const auto& [letter, meaning] : kEscapes) {
            // "?" and "'" are printable and written as they are; the double quote and the
            // backslash are escaped by their letters.
            if (c == meaning && letter != '?' && letter != '\'') {
                out += '\\';
                out += letter;
                named = true;
                break;
            }
        }
        if (named)
            continue;
        if (byte < 0x20 || byte == 0x7F) {
            out += "\\x";
            // One digit is used when it suffices: 0x01 gives "\x1", 0x1F gives "\x1f".
            if (byte >= 0x10)
                out += kHex[byte >> 4];
            out += kHex[byte & 0xF];
            afterNumber = true;
        } else {
            out += c;
        }
    }
    out += '"';
}

}  // namespace

IniValues ParseIni(std::string_view bytes) {
    // A UTF-8 byte order mark at the start is skipped.
    if (bytes.substr(0, 3) == "\xEF\xBB\xBF")
        bytes.remove_prefix(3);
    IniValues values;
    std::string section;  // "" or "name/"
    bool earlier = false;
    bool first = true;
    while (!bytes.empty()) {
        // Lines end at CR or LF; a CRLF pair leaves an empty line between, which is skipped.
        const auto end = bytes.find_first_of("\r\n");
        const std::string_view line = Trimmed(bytes.substr(0, end));
        bytes.remove_prefix(end == std::string_view::npos ? bytes.size() : end + 1);
        if (line.empty() || line.front() == ';' || line.front() == '#')
            continue;
        if (line.front() == '[') {
            const auto close = line.find(']');
            // Without a closing bracket the rest of the line is the name.
            const std::string_view name =
                Trimmed(line.substr(1, close == std::string_view::npos ? line.npos : close - 1));
            // Decided by the first line that is neither blank nor a comment, since both branches
            // below clear first.
            if (first)
                earlier = SameLetters(name, "general");
            // [General] in any case holds names without a section. [%General] is the section named
            // "General", kept as written without the "%", and is the form FormatIni writes for
            // such a section. Other headings are decoded like names.
            if (SameLetters(name, "general"))
                section.clear();
            else if (SameLetters(name, "%general"))
                section = std::string(name.substr(1)) + "/";
            else
                section = DecodeName(name) + "/";
            first = false;
            continue;
        }
        first = false;
        const auto equals = line.find('=');
        // A line without "=" is skipped.
        if (equals == std::string_view::npos)
            continue;
        std::string name = section + DecodeName(Trimmed(line.substr(0, equals)));
        // Names that fail IsPlainName are dropped, such as a key "/x" or an empty key, which gives
        // "" or "s/".
        if (!IsPlainName(name))
            continue;
        const std::string_view value = Trimmed(line.substr(equals + 1));
        // A value in double quotes is decoded in both readings; otherwise only the `earlier`
        // reading decodes escapes, and the other keeps the text as written.
        std::optional<std::string> quoted = QuotedText(value);
        // A later line with the same name replaces the earlier value.
        if (earlier)
            values[name] = EarlierTypedForm(quoted ? std::move(*quoted) : DecodeEscapes(value));
        else
            values[name] = IniValue{quoted ? std::move(*quoted) : std::string(value), true};
    }
    return values;
}

std::string FormatIni(const IniValues& values) {
    std::string out;
    std::string section;
    // The names under sections come after all others, so no other value falls under one.
    for (bool sectioned : {false, true}) {
        for (const auto& [name, value] : values) {
            // Only the first "/" splits: "a/b/c" is written as key "b\c" under [a].
            const auto slash = name.find('/');
            if ((slash != std::string::npos) != sectioned)
                continue;
            // A heading is written each time the section differs from that of the name before, so
            // names of one section share a heading when they come in a row. Each heading follows a
            // blank line.
            if (sectioned && name.compare(0, slash + 1, section) != 0) {
                section = name.substr(0, slash + 1);
                const std::string heading = section.substr(0, slash);
                // A section named general in any case is written as [%general], so that ParseIni
                // does not take it for names without a section.
                out += "\n[" +
                       (SameLetters(heading, "general") ? "%" + heading : EncodeName(heading)) +
                       "]\n";
            }
            out += EncodeName(sectioned ? std::string_view(name).substr(slash + 1) : name);
            out += '=';
            // The value's text is written raw or in quotes, as NeedsQuotes decides.
            AppendValue(out, value.text);
            out += '\n';
        }
    }
    return out;
}

}  // namespace brisko
