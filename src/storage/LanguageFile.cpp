/*
 * Builds the fixed table that ties each of the 106 language-file lines to the window parts it
 * relabels, and parses language files into those lines plus named extra texts. A TableBuilder
 * fills the table once, on the first call to LanguageTable. For each line it records the targets,
 * their built-in texts and the German text of that line. ParseLanguageFile decodes a file and
 * takes its leading lines by position, then reads any later "Name=text" lines into ExtraTexts,
 * which start out holding the German defaults from kExtraTexts. That one array, indexed by the
 * ExtraText value, supplies both names and German texts, so its order must follow the enum's.
 * Small helpers join paths and map "Lang" values to file names and list items.
 */
#include "LanguageFile.h"

#include <algorithm>
#include <iterator>

#include "TextFile.h"
#include "hotkeys/BriskoError.h"
#include "hotkeys/HotkeySlot.h"

namespace brisko {

namespace {

using Kind = LanguageTargetKind;

// Builds the aggregate in member order (kind, window, component, index, builtIn), so the call
// sites can stay on one line.
LanguageTarget Target(Kind kind, std::string window, std::string component, int index,
                      std::string builtIn) {
    return LanguageTarget{kind, std::move(window), std::move(component), index, std::move(builtIn)};
}

// Collects targets and German texts by 1-based line number. Every line argument must lie in
// 1..kLanguageLineCount, because it is used unchecked as lines_[line - 1].
class TableBuilder {
public:
    // Pre-sizes the table so that lines with no targets still exist, numbered and empty. Element k
    // - 1 then always holds line k.
    TableBuilder() {
        lines_.resize(kLanguageLineCount);
        for (int k = 1; k <= kLanguageLineCount; ++k)
            lines_[k - 1].number = k;
    }

    // A line whose targets all start with the same built-in text.
    void caption(int line, const std::string& window, std::initializer_list<const char*> names,
                 const std::string& text) {
        for (const char* name : names)
            add(line, Target(Kind::Caption, window, name, 0, text));
        german(line, text);
    }
    // Adds one hint target per slot, with component names counting up from first. For example,
    // prefix "ImageButton" and first 14 give ImageButton14, ImageButton15 and so on, one per slot.
    void hints(int line, const std::string& prefix, int first, const std::string& text) {
        for (int n = 0; n < kSlotCount; ++n) {
            add(line, Target(Kind::Hint, "main", prefix + std::to_string(first + n), 0, text));
        }
        german(line, text);
    }
    void add(int line, LanguageTarget target) { lines_[line - 1].targets.push_back(target); }
    // Overwrites any earlier German text for the line, so the last call for a line decides it.
    void german(int line, const std::string& text) { lines_[line - 1].german = text; }

    // Moves the table out and leaves the builder empty, so it is meant to be called once, at the
    // end of BuildTable.
    std::vector<LanguageLine> take() { return std::move(lines_); }

private:
    std::vector<LanguageLine> lines_;
};

// Lines that no call below touches, such as 16, 17, 23 to 27 and 93 to 99, keep no targets and an
// empty German text.
std::vector<LanguageLine> BuildTable() {
    TableBuilder t;
    const char* const menus[5] = {"&Datei", "&Bearbeiten", "&Wechseln zu", "&Extras", "&?"};
    const int menuLines[5] = {1, 5, 7, 10, 13};
    for (int i = 0; i < 5; ++i) {
        t.add(menuLines[i], Target(Kind::MenuTitle, "main", "", i, menus[i]));
        t.german(menuLines[i], menus[i]);
    }
    t.caption(2, "main", {"HotKeyVerteilungladen1"}, "Hot Key-Verteilung &laden ...");
    t.caption(3, "main", {"HotKeyVerteilungspeichern1"}, "Hot Key-Verteilung &speichern ...");
    t.caption(4, "main", {"Beenden1"}, "&Beenden");
    t.caption(6, "main", {"AlleHotKeyslschen1"}, "Alle Hot Keys &löschen ...");
    t.caption(8, "main", {"Willkommen1"}, "&Willkommen");
    t.caption(9, "main", {"HotKeysetzen1"}, "&Hot Key setzen");
    t.caption(11, "main", {"Optionen1"}, "&Optionen ...");
    t.caption(12, "main", {"Briskoaktualisieren1"}, "Brisko &aktualisieren ...");
    t.caption(14, "main", {"Hilfe1"}, "&Hilfe");
    t.caption(15, "main", {"Info1"}, "In&fo");

    t.caption(18, "main", {"Label26"}, "Gehe zu");
    t.caption(19, "main", {"Label13", "SpeedButton4"}, "Willkommen");
    t.caption(20, "main", {"Label20", "SpeedButton5"}, "Hot Key setzen");
    t.caption(21, "main", {"Label28", "SpeedButton6"}, "Verstecken");
    t.caption(22, "main", {"Label24", "SpeedButton7"}, "Beenden");

    t.caption(28, "main", {"Label29"}, "Herzlich willkommen bei Brisko !");
    t.caption(29, "main", {"Label14"},
              "Mit diesem Program wird Ihr normaler Arbeitsalltag am Computer um einiges "
              "erleichert, denn mit Brisko können Sie:");
    t.caption(30, "main", {"Label15"},
              "bequem die Tasten F1 bis F11 mit von Ihnen gewünschten Aktionen belegen");
    t.caption(31, "main", {"Label16"},
              "die F-Tasten nicht nur mit Windows Aktionen belegen, sondern auch auf Knopfdruck "
              "Ihre Homepage oder Ihr Lieblingsprogramm starten");
    t.caption(32, "main", {"Label17"},
              "Ihre persönliche Verteilung der Hot Keys speichern und gegebenenfalls wieder "
              "laden");
    t.caption(33, "main", {"Label18"},
              "dadurch bei der Arbeit enorme Zeit sparen und diese schöneren Dingen widmen");
    t.caption(34, "main", {"Label19"}, "Viel Spaß mit Brisko wünscht Ihnen Orvalde !");
    t.caption(35, "main", {"Label1"},
              "Hier ist nun der Hauptteil von Brisko: Der Teil zum Setzen Ihrer eigenen Hot "
              "Keys. Um herauszufinden was ein Hot Key ist, oder wie man einen solchen setzt, "
              "klicken Sie auf das entsprechende Hilfe-Thema.");
    for (int k = 0; k < kActionCount; ++k) {
        t.add(36 + k, Target(Kind::ActionEntry, "main", "", k, kActionCaptions[k]));
        t.german(36 + k, kActionCaptions[k]);
    }
    // The browse hint and the open-mode hint reach different button ranges, one counting from
    // ImageButton14 and one from ImageButton56.
    t.hints(58, "ImageButton", 14, "Durchsuchen");
    t.hints(59, "ImageButton", 56, "Öffnungsart bestimmen");
    const char* const modes[3] = {"&Normal", "M&aximiert", "M&inimiert"};
    for (int i = 0; i < 3; ++i) {
        t.add(60 + i, Target(Kind::OpenModeEntry, "main", "", i, modes[i]));
        t.german(60 + i, modes[i]);
    }
    t.hints(63, "ImageButton", 45, "Text eingeben");
    t.hints(64, "ImageButton", 26, "Webseite auswählen");
    // The confirmation has no built-in text, so the target gets "" and the German text is set on
    // its own line below.
    t.add(65, Target(Kind::ConfirmText, "main", "", 0, ""));
    t.german(65, "Wollen Sie wirklich alle Hot Keys löschen?");

    t.caption(66, "options", {"TabSheet1"}, "Autostart");
    t.caption(67, "options", {"TabSheet2"}, "Willkommen-Bildschirm");
    t.caption(68, "options", {"TabSheet3"}, "Oberfläche");
    t.caption(69, "options", {"TabSheet4"}, "Sprache");
    t.caption(70, "options", {"Label1"},
              "Wenn Sie möchten, dass Brisko immer mit Windows gestartet wird, so klicken Sie "
              "hier:");
    t.caption(71, "options", {"Label5"}, "Brisko platziert sich dann automatisch in der Taskbar");
    t.caption(72, "options", {"CheckBox1"}, "Brisko immer mit Windows starten");
    t.caption(73, "options", {"Label2"},
              "Hinweis: Ihre gesetzten Hot Keys sind nur dann gültig, wenn auch Brisko gestartet "
              "ist.");
    t.caption(74, "options", {"Label4"},
              "Wenn Sie möchten, dass bei jedem Programmstart der Willkommen-Bildschirm angezeigt "
              "wird klicken Sie hier:");
    t.caption(75, "options", {"CheckBox2"},
              "Willkommen-Bildschirm immer beim Programmstart anzeigen");
    t.caption(76, "options", {"Label3"},
              "Hier haben Sie nun die Möglichkeit die Programm- Oberfläche anzupassen:");
    t.caption(77, "options", {"RadioButton1"}, "Blue Style");
    t.caption(78, "options", {"RadioButton2"}, "Windows 95 Style (Grau)");
    t.caption(79, "options", {"Label6"},
              "Hinweis: Sie müssen Brisko neustarten, damit die Änderungen wirksam werden.");
    t.caption(80, "options", {"Label7"}, "Bitte wählen Sie die gewünschte Sprache aus:");
    t.caption(81, "options", {"Label9"},
              "Hinweis: Sie müssen Brisko neustarten, damit die Änderungen wirksam werden.");
    t.caption(82, "options", {"Imagebutton1"}, "Speichern");

    t.add(83, Target(Kind::WindowCaption, "update", "", 0, "Brisko aktalisieren"));
    t.caption(83, "update", {"Label1"}, "Brisko aktualisieren");
    t.caption(84, "update", {"Label2"},
              "Sie haben nun die Möglichkeit Ihre Version von Brisko auf den neuesten Stand zu "
              "bringen. Um nachzusehen, ob eine neue Version verfügbar ist klicken Sie \"Auf neue "
              "Version testen\". Wenn eine neue Version vorhanden ist, können Sie diese durch "
              "einen Klick auf \"Neue Version downloaden\" herunterladen.");
    t.caption(85, "update", {"Label3"}, "Ihre Version:");
    t.caption(86, "update", {"Label4"}, "Aktuelle Version:");
    t.caption(87, "update", {"SpeedButton1"}, "Auf neue Version testen");
    t.caption(88, "update", {"SpeedButton2"}, "Neue Version herunterladen");
    t.caption(89, "update", {"SpeedButton3"}, "Abbrechen");

    const std::string explanation =
        "Hier können Sie nun einen beliebigen Text, z.B. Ihre Signatur, einen Smilie oder "
        "anderes eingeben. Auf Knopfdruck wird dann dieser Text eingefügt. Vermeiden Sie aber "
        "bitte eine zu sehr verschachtelte Formatierung.";
    const std::string note =
        "Hinweis: Nach dem Einfügen eines Textes wird der Inhalt der Zwischenablage entfernt.";
    // Each slot has its own label pair in the editor window. Slot n gets Label(2n+1) for the
    // explanation and Label(2n+2) for the note, so slot 0 gets Label1 and Label2, and slot 1 gets
    // Label3 and Label4.
    for (int n = 0; n < kSlotCount; ++n) {
        t.add(90,
              Target(Kind::Caption, "editor", "Label" + std::to_string(2 * n + 1), 0, explanation));
        t.add(91, Target(Kind::Caption, "editor", "Label" + std::to_string(2 * n + 2), 0, note));
    }
    t.german(90, explanation);
    t.german(91, note);
    t.caption(92, "editor", {"SpeedButton1"}, "Speichern");

    t.caption(100, "tray", {"Briskostarten1"}, "Brisko &starten");
    t.caption(101, "tray", {"Briskobeenden1"}, "Brisko &beenden");
    t.add(102, Target(Kind::WindowCaption, "options", "", 0, "Optionen"));
    t.german(102, "Optionen");
    t.add(103, Target(Kind::ConfirmTitle, "main", "", 0, ""));
    t.german(103, "Alle Hot Keys löschen");
    const char* const messages[3] = {
        "Die neue Version wird jetzt in Ihrem Browser heruntergeladen. Bitte beenden Sie Brisko, "
        "bevor Sie die neue Version installieren.",
        "Die Versionsinformation konnte nicht abgerufen werden. Bitte prüfen Sie Ihre "
        "Internetverbindung und versuchen Sie es erneut.",
        "Sie verwenden bereits die aktuelle Version von Brisko.",
    };
    for (int i = 0; i < 3; ++i) {
        t.add(104 + i, Target(Kind::UpdateMessage, "update", "", i, ""));
        t.german(104 + i, messages[i]);
    }
    return t.take();
}

// One extra text: its key in a language file and the program's own German text.
struct ExtraTextEntry {
    const char* name;
    const char* german;
};

// The position of an entry is the value of its ExtraText, so entries must stay in enum order.
// ExtraTextName, GermanExtraText and the ExtraTexts constructor all index this array by that
// value.
constexpr ExtraTextEntry kExtraTexts[] = {
    {"KeyHeld", "%1 ist für Brisko vergeben."},
    {"KeyOtherTrigger", "Der Desktop hat diese Aktion auf %2 gelegt statt auf %1."},
    {"KeyTakenElsewhere",
     "Ein anderes Programm belegt %1. Brisko übernimmt die Taste, sobald sie frei wird."},
    {"KeyNoTrigger",
     "Der Desktop hat dieser Aktion keine Taste gegeben; in seinen Einstellungen der "
     "Tastenkürzel lässt sich eine festlegen."},
    {"KeyRefused", "Der Desktop hat %1 nicht an Brisko vergeben."},
    {"KeyNoService", "Dieser Desktop bietet Programmen keine globalen Tastenkürzel an."},
    {"NoShortcutsNotice",
     "Dieser Desktop bietet Programmen keine globalen Tastenkürzel an: die Tasten F1 bis F11 "
     "erreichen Brisko hier nicht."},
    {"NoShortcutsRemedy",
     "Abhilfe: das Paket xdg-desktop-portal mit dem Portal Ihres Desktops installieren (GNOME "
     "48 oder neuer: xdg-desktop-portal-gnome; KDE Plasma: xdg-desktop-portal-kde; Hyprland: "
     "xdg-desktop-portal-hyprland) oder eine X11-Sitzung wählen."},
    {"NoMinimiseAll", "Dieser Desktop lässt Programme nicht alle Fenster minimieren."},
    {"GoogleSearchTitle", "Google-Suche"},
    {"EbaySearchTitle", "EBay-Suche"},
    {"SearchPrompt", "Suchbegriff:"},
    {"KeyLocked", "Diese Taste hat der Administrator festgelegt."},
    {"LockedMark", "gesperrt"},
    {"OptionNeedsFile", "%1 braucht einen Dateinamen."},
    {"CopyNotTold",
     "Das laufende Brisko hat die neuen Hot Keys nicht übernommen (%1) und überschreibt sie, "
     "wenn es endet. Beenden Sie Brisko und importieren Sie die Datei dann erneut."},
    {"NotRunning", "Brisko läuft nicht: nur ein laufendes Brisko kann die Taste %1 ausführen."},
    {"UnknownKey", "„%1“ ist keine der Tasten F1 bis F11."},
    {"KeyPending", "Der Desktop hat %1 noch nicht an Brisko vergeben."},
    {"StatusSession", "Sitzung: %1"},
    {"StatusKeys", "Tasten über: %1"},
    {"StatusInput", "Tastatureingaben über: %1"},
    {"StatusNotRunning", "Brisko läuft nicht."},
    {"RowAction", "%1: Aktion"},
    {"RowActionHelp", "Was die Taste %1 auslöst"},
    {"RowPath", "%1: Programmpfad"},
    {"RowBrowse", "%1: Programm auswählen"},
    {"RowWebAddress", "%1: Webseite auswählen"},
    {"RowOpenMode", "%1: Öffnungsart bestimmen"},
    {"RowText", "%1: Text eingeben"},
    {"EditorText", "Text für %1"},
    {"BrowseTitle", "Öffnen"},
    {"AllFiles", "Alle Dateien (*)"},
    {"ApplicationFiles", "Anwendungen (*.desktop)"},
    {"DistributionFiles", "Hot Key-Verteilungen (*.hkv)"},
    {"DesktopShortcuts", "Tasten im &Desktop einstellen ..."},
    {"HelpUsage", "Aufruf: %1 [-autostart] [OPTION]"},
    {"HelpSummary", "Belegt die Funktionstasten F1 bis F11 mit Aktionen."},
    {"HelpAutostart", "kurz nach dem Start in den Infobereich gehen"},
    {"HelpList",
     "für jede Taste die Aktion, das Programm oder die Adresse und die Fensterart ausgeben"},
    {"HelpExport", "die aktuelle Belegung in DATEI schreiben (eine .hkv-Datei)"},
    {"HelpImport",
     "die Belegung aus DATEI in die Einstellungen übernehmen; ein laufendes Brisko übernimmt sie "
     "sofort"},
    {"HelpTrigger", "das laufende Brisko die Aktion der Taste Fn ausführen lassen"},
    {"HelpStatus", "ausgeben, worüber die Tasten gehen und welche Tasten der Desktop vergeben hat"},
    {"HelpVersion", "die Version ausgeben und enden"},
    {"HelpHelp", "diese Hilfe ausgeben und enden"},
    {"HelpFile", "DATEI"},
    {"HelpNoDisplay",
     "--list, --export und --import brauchen keine Anzeige und kein laufendes Brisko."},
};
// Catches an entry added or removed without updating kExtraTextCount. It cannot catch two entries
// that have been swapped.
static_assert(std::size(kExtraTexts) == kExtraTextCount, "one entry per extra text");

// A line "Name=text" after the fixed lines; anything else there is skipped.
void ReadExtraText(const std::string& line, ExtraTexts& extras) {
    // A line with no "=" or with nothing after it is ignored, so an empty value keeps the German
    // default.
    const auto equals = line.find('=');
    if (equals == std::string::npos || equals + 1 == line.size())
        return;
    // The name is compared exactly, including case and any spaces. If a name appears twice, the
    // later line wins.
    const std::string_view name(line.data(), equals);
    for (int i = 0; i < kExtraTextCount; ++i)
        if (name == kExtraTexts[i].name)
            extras[static_cast<ExtraText>(i)] = line.substr(equals + 1);
}

}  // namespace

// The text must be a valid ExtraText, since its value is used directly as an array index.
const char* ExtraTextName(ExtraText text) {
    return kExtraTexts[static_cast<int>(text)].name;
}

const char* GermanExtraText(ExtraText text) {
    return kExtraTexts[static_cast<int>(text)].german;
}

// Starts from the German texts, so any text a file does not supply stays German.
ExtraTexts::ExtraTexts() {
    for (int i = 0; i < kExtraTextCount; ++i)
        texts_[i] = kExtraTexts[i].german;
}

// A file with fewer than 106 lines fills only that many; the rest stay "" and no extra texts are
// read. Lines after the 106th are read as extra texts only.
LanguageLines ParseLanguageFile(std::string_view fileBytes) {
    TextLineReader reader(DecodeFileText(fileBytes));
    LanguageLines lines;
    for (std::string& line : lines) {
        if (reader.atEnd())
            break;
        line = reader.next();
    }
    while (!reader.atEnd())
        ReadExtraText(reader.next(), lines.extras);
    return lines;
}

// A BriskoError while reading or parsing becomes an empty result instead of propagating.
std::optional<LanguageLines> ReadLanguageFile(const std::string& path) {
    try {
        return ParseLanguageFile(ReadTextFileStart(path, kTextFileReadLimit));
    } catch (const BriskoError&) {
        return std::nullopt;
    }
}

// For example, "/usr/share/" and "\\lang\\German.lang" give "/usr/share/lang/German.lang". The
// folder loses its trailing separators, the name loses its leading ones, and the name's
// backslashes become slashes.
std::string JoinPath(const std::string& directory, const std::string& name) {
    std::string dir = directory;
    // The size check keeps a lone "/" so that the root folder survives.
    while (dir.size() > 1 && (dir.back() == '/' || dir.back() == '\\'))
        dir.pop_back();
    // If the name is all separators or empty, find_first_not_of returns npos. std::min then clamps
    // it to the size, which gives an empty rest instead of a throw.
    std::string rest = name.substr(std::min(name.find_first_not_of("/\\"), name.size()));
    std::replace(rest.begin(), rest.end(), '\\', '/');
    if (dir.empty())
        return rest;
    // The root folder already ends in "/", so "/" joined with "x" gives "/x", not "//x".
    return dir == "/" ? dir + rest : dir + "/" + rest;
}

std::string LanguageFileName(const std::string& lang) {
    // The comparison is exact and case-sensitive, so "german" gets no file.
    if (lang == "German")
        return "German.lang";
    if (lang == "English")
        return "English.lang";
    return {};
}

// This is the inverse of LanguageValueForItem for items 0 and 1, so the dialog's choice
// round-trips through the stored value.
int LanguageListItem(const std::string& lang) {
    if (lang == "German")
        return 0;
    if (lang == "English")
        return 1;
    return -1;
}

// Any other item, including the -1 of an empty selection, gives "".
std::string LanguageValueForItem(int item) {
    if (item == 0)
        return "German";
    if (item == 1)
        return "English";
    return {};
}

std::string LanguageFileErrorMessage(const std::string& fileName) {
    return "Fehler beim Laden der Sprachdatei \"" + fileName + "\".";
}

// A function-local static, so BuildTable runs once, on the first call. C++ makes that first
// initialisation thread-safe, and every later call returns the same table.
const std::vector<LanguageLine>& LanguageTable() {
    static const std::vector<LanguageLine> table = BuildTable();
    return table;
}

}  // namespace brisko
