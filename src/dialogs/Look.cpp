/*
 * Converts the stored "Style" value to and from InterfaceStyle, and builds the paths of the
 * program's pictures. Shipped pictures lie under images/ in the data directory. The Luna pictures
 * lie under the program directory, which the settings can move away from the data directory.
 * Pictures are loaded through Pictures in three ways: raising on failure, giving a null pixmap, or
 * painting a designed picture of a given size.
 */
#include "Look.h"

#include <QFont>

#include "hotkeys/BriskoError.h"
#include "storage/InstallationDirectory.h"
#include "storage/LanguageFile.h"
#include "storage/SettingNames.h"
#include "storage/SettingsStore.h"
#include "widgets/Pictures.h"

namespace brisko {

InterfaceStyle StyleFromSetting(const std::string& value) {
    if (value == "Win95")
        return InterfaceStyle::Win95;
    if (value == "Luna")
        return InterfaceStyle::Luna;
    // Any other string, including case variants such as "win95" or "blue", gives Blue.
    return InterfaceStyle::Blue;
}

InterfaceStyle ReadInterfaceStyle(SettingsStore& store) {
    return StyleFromSetting(OpenSettingsKey(store).read(setting_names::kStyle));
}

std::string StyleSettingName(InterfaceStyle style) {
    switch (style) {
        case InterfaceStyle::Win95:
            return "Win95";
        case InterfaceStyle::Luna:
            return "Luna";
        case InterfaceStyle::Blue:
            // Blue leaves the switch so that the single return below also answers any value
            // outside the three enumerators.
            break;
    }
    return "Blue";
}

QString ProgramDirectory(SettingsStore& store, const QString& dataDirectory) {
    return QString::fromStdString(InstallationDirectory(store, dataDirectory.toStdString()));
}

QString UnderDirectory(const QString& directory, const QString& relative) {
    return QString::fromStdString(JoinPath(directory.toStdString(), relative.toStdString()));
}

QString LunaPicturePath(SettingsStore& store, const QString& dataDirectory, LunaPicture picture) {
    // Banner gives images/01.JPG and Background gives images/02.JPG, both under the program
    // directory from the settings rather than under the data directory.
    return UnderDirectory(ProgramDirectory(store, dataDirectory),
                          picture == LunaPicture::Banner ? "images/01.JPG" : "images/02.JPG");
}

QPixmap LoadPicture(const QString& path) {
    return Pictures::get(path);
}

QPixmap ShippedPicture(const QString& dataDirectory, const QString& name) {
    // Any std::exception raised while loading ends in a null pixmap, so callers test isNull()
    // instead of catching.
    try {
        return Pictures::get(ShippedPicturePath(dataDirectory, name));
    } catch (const std::exception&) {
        return {};
    }
}

QString ShippedPicturePath(const QString& dataDirectory, const QString& name) {
    return UnderDirectory(dataDirectory, "images/" + name);
}

QPixmap DesignedPicture(const QString& dataDirectory, const QString& name, QSize size) {
    return Pictures::designed(ShippedPicturePath(dataDirectory, name), size);
}

QFont WindowFont() {
    // Tahoma at 8 points; OptionsDialog narrows only its tab bar to 7 points.
    QFont font(QStringLiteral("Tahoma"));
    font.setPointSize(8);
    return font;
}

}  // namespace brisko
