/*
 * Keeps registry-style values in QSettings INI files. Each public call splits its key path into
 * organisation, application and group, opens a settings object for one scope and drops it when
 * done, so nothing is held between calls. Under HKLM, reads and listings consult both scopes,
 * while writes and deletions touch only the user scope whatever the hive.
 */
#include "platform/system/Registry.h"

#include "platform/system/Numbers.h"

#include <QSettings>
#include <memory>

namespace platform {

namespace {

struct KeyParts
{
    QString organisation;
    QString application;
    QString group;
};

// Both separators count, empty parts are dropped and a leading "Software" goes in any case:
// "software/Org/App/A\B" gives Org, App and group "A/B", while "Software\Org" gives application
// General and an empty group.
KeyParts splitKey(const QString &keyPath)
{
    QString path = keyPath;
    path.replace(u'/', u'\\');
    QStringList parts = path.split(u'\\', Qt::SkipEmptyParts);
    if (!parts.isEmpty() && parts.first().compare(u"Software", Qt::CaseInsensitive) == 0)
        parts.removeFirst();
    KeyParts k;
    k.organisation = parts.isEmpty() ? QStringLiteral("Quillarbor") : parts.takeFirst();
    k.application = parts.isEmpty() ? QStringLiteral("General") : parts.takeFirst();
    k.group = parts.join(u'/');
    return k;
}

std::unique_ptr<QSettings> open(QSettings::Scope scope, const KeyParts &k)
{
    auto s = std::make_unique<QSettings>(QSettings::IniFormat, scope, k.organisation, k.application);
    // With fallbacks on, a lookup would also search the organisation-wide and system files, and
    // callers could not tell which scope holds a value.
    s->setFallbacksEnabled(false);
    if (!k.group.isEmpty())
        s->beginGroup(k.group);
    return s;
}

// The names `list` gives under the key: the user's, then for HKLM those of
// the system the user's do not have.
QStringList namesUnder(Hive hive, const QString &keyPath, QStringList (QSettings::*list)() const)
{
    const KeyParts k = splitKey(keyPath);
    QStringList names = (*open(QSettings::UserScope, k).*list)();
    if (hive == Hive::LocalMachine) {
        for (const QString &n : (*open(QSettings::SystemScope, k).*list)())
            if (!names.contains(n))
                names.append(n);
    }
    return names;
}

std::optional<QString> read(Hive hive, const QString &keyPath, const QString &name)
{
    const KeyParts k = splitKey(keyPath);
    // For HKLM the system file wins; the user's value is reached only when the system file lacks
    // the name.
    if (hive == Hive::LocalMachine) {
        auto system = open(QSettings::SystemScope, k);
        if (system->contains(name))
            return system->value(name).toString();
    }
    auto user = open(QSettings::UserScope, k);
    if (user->contains(name))
        return user->value(name).toString();
    return std::nullopt;
}

bool write(const QString &keyPath, const QString &name, const QString &value)
{
    auto user = open(QSettings::UserScope, splitKey(keyPath));
    // The value the key holds already is not written again: that write
    // would only save the whole file anew and wait for the disk, as the
    // start's test of the key did at every run. The file must still take
    // writes for it to count as written.
    const QVariant held = user->value(name);
    // The type test matters for an absent name: its invalid QVariant also converts to "", so
    // writing "" would otherwise be taken as already done.
    if (held.typeId() == QMetaType::QString && held.toString() == value && user->status() == QSettings::NoError
        && user->isWritable())
        return true;
    user->setValue(name, value);
    // setValue changes only memory; sync writes the file, so the status read next covers this
    // write.
    user->sync();
    return user->status() == QSettings::NoError && user->isWritable();
}

} // namespace

std::optional<QString> Registry::readString(Hive hive, const QString &keyPath, const QString &name)
{
    return read(hive, keyPath, name);
}

std::optional<std::uint32_t> Registry::readDword(Hive hive, const QString &keyPath, const QString &name)
{
    const auto text = read(hive, keyPath, name);
    if (!text)
        return std::nullopt;
    return num::parseUInt(*text);
}

bool Registry::writeString(Hive, const QString &keyPath, const QString &name, const QString &value)
{
    return write(keyPath, name, value);
}

bool Registry::writeDword(Hive, const QString &keyPath, const QString &name, std::uint32_t value)
{
    return write(keyPath, name, num::fromUInt(value));
}

bool Registry::deleteValue(Hive, const QString &keyPath, const QString &name)
{
    auto user = open(QSettings::UserScope, splitKey(keyPath));
    if (!user->contains(name))
        return false;
    user->remove(name);
    user->sync();
    return user->status() == QSettings::NoError;
}

bool Registry::deleteKey(Hive, const QString &keyPath)
{
    const KeyParts k = splitKey(keyPath);
    QSettings s(QSettings::IniFormat, QSettings::UserScope, k.organisation, k.application);
    s.setFallbacksEnabled(false);
    // The group is not entered here, so that remove can take it by name with all below it. A key
    // without a group, such as "Software\Org\App", empties that application's whole user file.
    if (k.group.isEmpty())
        s.clear();
    else
        s.remove(k.group);
    s.sync();
    return s.status() == QSettings::NoError;
}

QStringList Registry::valueNames(Hive hive, const QString &keyPath)
{
    return namesUnder(hive, keyPath, &QSettings::childKeys);
}

QStringList Registry::subKeyNames(Hive hive, const QString &keyPath)
{
    return namesUnder(hive, keyPath, &QSettings::childGroups);
}

// A key exists only while it holds a value or a subkey, so removing its last value makes it
// vanish.
bool Registry::keyExists(Hive hive, const QString &keyPath)
{
    const KeyParts k = splitKey(keyPath);
    auto has = [&](QSettings::Scope scope) {
        auto s = open(scope, k);
        return !s->childKeys().isEmpty() || !s->childGroups().isEmpty();
    };
    return has(QSettings::UserScope) || (hive == Hive::LocalMachine && has(QSettings::SystemScope));
}

} // namespace platform
