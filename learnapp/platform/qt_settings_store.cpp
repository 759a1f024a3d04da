#include "learnapp/platform/qt_settings_store.hpp"

#include "learnkit/support/numbers.hpp"

#include <QStringList>

namespace learnapp {

namespace {

QString qKey(std::string_view key) { return QString::fromUtf8(key.data(), static_cast<qsizetype>(key.size())); }

QString qText(std::string_view value) { return QString::fromUtf8(value.data(), static_cast<qsizetype>(value.size())); }

} // namespace

QtSettingsStore::QtSettingsStore()
    : settings(std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope, "FocusDesk", "FocusDesk"))
{
}

QtSettingsStore::QtSettingsStore(const QString& iniFile) : settings(std::make_unique<QSettings>(iniFile, QSettings::IniFormat)) {}

// An INI file keeps no types: what another run wrote reads back as text, so texts are parsed here
// (never with the process locale).

std::optional<std::string> QtSettingsStore::text(std::string_view key) const
{
    const auto value = settings->value(qKey(key));
    if (value.typeId() != QMetaType::QString) return std::nullopt;
    return value.toString().toStdString();
}

std::optional<bool> QtSettingsStore::boolean(std::string_view key) const
{
    const auto value = settings->value(qKey(key));
    if (value.typeId() == QMetaType::Bool) return value.toBool();
    if (value.typeId() != QMetaType::QString) return std::nullopt;
    const auto raw = value.toString();
    if (raw == "true") return true;
    if (raw == "false") return false;
    return std::nullopt;
}

std::optional<double> QtSettingsStore::number(std::string_view key) const
{
    const auto value = settings->value(qKey(key));
    if (value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Int || value.typeId() == QMetaType::LongLong)
        return value.toDouble();
    if (value.typeId() != QMetaType::QString) return std::nullopt;
    return learnkit::numbers::parseDouble(value.toString().toStdString());
}

std::optional<std::string> QtSettingsStore::bytes(std::string_view key) const
{
    const auto value = settings->value(qKey(key));
    if (value.typeId() != QMetaType::QByteArray) return std::nullopt;
    return value.toByteArray().toStdString();
}

std::optional<std::vector<std::string>> QtSettingsStore::texts(std::string_view key) const
{
    const auto name = qKey(key);
    if (!settings->contains(name)) return std::nullopt;
    const auto value = settings->value(name);
    // INI writes an empty list as "@Invalid()" and a one-element list as plain text.
    if (!value.isValid()) return std::vector<std::string>{};
    if (value.typeId() == QMetaType::QString) return std::vector<std::string>{value.toString().toStdString()};
    if (value.typeId() != QMetaType::QStringList) return std::nullopt;
    std::vector<std::string> result;
    for (const auto& item : value.toStringList()) result.push_back(item.toStdString());
    return result;
}

void QtSettingsStore::setText(std::string_view key, std::string_view value) { settings->setValue(qKey(key), qText(value)); }

void QtSettingsStore::setBoolean(std::string_view key, bool value) { settings->setValue(qKey(key), value); }

void QtSettingsStore::setNumber(std::string_view key, double value)
{
    settings->setValue(qKey(key), qText(learnkit::numbers::shortest(value)));
}

void QtSettingsStore::setBytes(std::string_view key, std::string_view value)
{
    settings->setValue(qKey(key), QByteArray(value.data(), static_cast<qsizetype>(value.size())));
}

void QtSettingsStore::setTexts(std::string_view key, const std::vector<std::string>& value)
{
    QStringList list;
    for (const auto& item : value) list.push_back(qText(item));
    settings->setValue(qKey(key), list);
}

void QtSettingsStore::remove(std::string_view key) { settings->remove(qKey(key)); }

} // namespace learnapp
