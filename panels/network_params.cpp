/*
 * Validates the texts in field order and stops at the first one refused, returning its translated
 * message and no setup. Accepted values gather in a local NetworkSetup that is returned only once
 * every field has passed, so a caller never gets a half-filled one.
 */
#include "network_params.h"

#include <QCoreApplication>
#include <QStringList>

#include "base/ipv4.h"
#include "base/numbers.h"

namespace korvato {
namespace {

// The context must match the one in the QT_TRANSLATE_NOOP marks, or the lookup falls back to the
// source text.
QString Tr(const char* text) { return QCoreApplication::translate("korvato::SettingsPage", text); }

// Spaces around the field's text are allowed. A part outside 0 … 255 is
// refused, never cut to its low 8 bits: that would move the instrument to an
// address nobody typed.
std::optional<Ipv4Bytes> FieldAddress(const QString& text) { return ParseIpv4(text.trimmed().toStdString()); }

}  // namespace

NetworkCheck CheckNetworkTexts(const NetworkTexts& t) {
  NetworkSetup n;
  // Each row refers to a text and to its destination in n, so the loop below writes straight into
  // the setup.
  const struct {
    const QString& text;
    std::array<uint8_t, 4>& into;
    const char* refused;
  } addresses[] = {{t.localIp, n.ip, QT_TRANSLATE_NOOP("korvato::SettingsPage", "本机IP地址格式错误")},
                   {t.netMask, n.mask, QT_TRANSLATE_NOOP("korvato::SettingsPage", "子网掩码格式错误")},
                   {t.gateway, n.gateway, QT_TRANSLATE_NOOP("korvato::SettingsPage", "网关地址格式错误")}};
  for (const auto& a : addresses) {
    const auto parsed = FieldAddress(a.text);
    if (!parsed) return {std::nullopt, Tr(a.refused)};
    a.into = *parsed;
  }
  const auto localPort = StrictInt(t.localPort, 100, 65535);
  if (!localPort) return {std::nullopt, Tr(QT_TRANSLATE_NOOP("korvato::SettingsPage", "本机端口号格式错误"))};
  // The upper bound of 65535 above makes this cast lossless.
  n.localPort = uint16_t(*localPort);
  const auto sysIp = FieldAddress(t.sysIp);
  if (!sysIp) return {std::nullopt, Tr(QT_TRANSLATE_NOOP("korvato::SettingsPage", "管理系统IP地址格式错误"))};
  n.sysIp = *sysIp;
  const auto sysPort = StrictInt(t.sysPort, 0, 65535);
  if (!sysPort) return {std::nullopt, Tr(QT_TRANSLATE_NOOP("korvato::SettingsPage", "管理系统端口号格式错误"))};
  n.sysPort = uint16_t(*sysPort);
  return {n, QString()};
}

}  // namespace korvato
