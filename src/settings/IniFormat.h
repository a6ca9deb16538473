#pragma once

#include <map>
#include <string>
#include <string_view>

namespace brisko {

/// One value of the settings file.
struct IniValue {
    std::string text;
    /// False for a value that a file of an earlier version holds in a typed form of its own
    /// ("@Variant(...)", "@ByteArray(...)" and the like); text is then that form.
    bool isString = true;
};

/// The values of a settings file by name; a value under a section "[S]" is named "S/name".
using IniValues = std::map<std::string, IniValue>;

/// Reads the text of a settings file, one "name=value" a line. A value in double quotes is read
/// with the escapes the program writes (\\ \" \n \r \t \xHH and the other C escapes); any other
/// value is the text after the "=" to the end of the line as it stands, surrounding blanks
/// trimmed. Lines that are empty, begin with ";" or "#", or hold no "=" are skipped; of a name
/// given twice the last value counts.
///
/// A file whose first line, comments aside, is "[General]" has the form of the earlier
/// versions, which escaped unquoted values as well: there the escapes they wrote are decoded in
/// every value, and their typed forms ("@@" for a leading "@", "@Variant(...)" ...) are read as
/// they read them.
IniValues ParseIni(std::string_view bytes);

/// The text of a settings file that ParseIni reads back as the same values: each value as it
/// stands, in double quotes with escapes only where it needs them (line breaks and other
/// control characters, blanks at either end, a leading double quote).
std::string FormatIni(const IniValues& values);

}  // namespace brisko
