#pragma once
// The registry stand-in. A key path "Software\Org\App\Group\Sub" maps to the
// INI settings of organisation Org and application App under
// $XDG_CONFIG_HOME, in the group "Group/Sub"; the value name is the key there.
// HKEY_LOCAL_MACHINE reads the system scope (/etc/xdg) first and writes the
// user scope, so a user install needs no root.
#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>

namespace platform {

enum class Hive { CurrentUser, LocalMachine };

class Registry
{
public:
    // Nothing when the value does not exist.
    static std::optional<QString> readString(Hive hive, const QString &keyPath, const QString &name);
    static std::optional<std::uint32_t> readDword(Hive hive, const QString &keyPath, const QString &name);

    // False when the settings file cannot be written.
    static bool writeString(Hive hive, const QString &keyPath, const QString &name, const QString &value);
    static bool writeDword(Hive hive, const QString &keyPath, const QString &name, std::uint32_t value);

    static bool deleteValue(Hive hive, const QString &keyPath, const QString &name);
    // Removes the key with all its values and subkeys.
    static bool deleteKey(Hive hive, const QString &keyPath);

    static QStringList valueNames(Hive hive, const QString &keyPath);
    static QStringList subKeyNames(Hive hive, const QString &keyPath);
    static bool keyExists(Hive hive, const QString &keyPath);
};

} // namespace platform
