#include "network_params.h"

#include <QCoreApplication>
#include <QStringList>

#include "base/numbers.h"

namespace korvato {
namespace {

QString Tr(const char* text) { return QCoreApplication::translate("korvato::SettingsPage", text); }

}  // namespace

std::optional<std::array<uint8_t, 4>> ParseAddress(const QString& text) {
  const QStringList parts = text.trimmed().split(QLatin1Char('.'));
  if (parts.size() != 4) return std::nullopt;
  std::array<uint8_t, 4> a{};
  for (int i = 0; i < 4; ++i) {
    const QString& p = parts[i];
    if (p.isEmpty() || p.size() > 3) return std::nullopt;
    for (QChar c : p)
      if (c < QLatin1Char('0') || c > QLatin1Char('9')) return std::nullopt;
    const int v = p.toInt();
    if (v > 255) return std::nullopt;
    a[i] = uint8_t(v);
  }
  return a;
}

NetworkCheck CheckNetworkTexts(const NetworkTexts& t) {
  NetworkSetup n;
  const struct {
    const QString& text;
    std::array<uint8_t, 4>& into;
    const char* refused;
  } addresses[] = {{t.localIp, n.ip, QT_TRANSLATE_NOOP("korvato::SettingsPage", "本机IP地址格式错误")},
                   {t.netMask, n.mask, QT_TRANSLATE_NOOP("korvato::SettingsPage", "子网掩码格式错误")},
                   {t.gateway, n.gateway, QT_TRANSLATE_NOOP("korvato::SettingsPage", "网关地址格式错误")}};
  for (const auto& a : addresses) {
    const auto parsed = ParseAddress(a.text);
    if (!parsed) return {std::nullopt, Tr(a.refused)};
    a.into = *parsed;
  }
  const auto localPort = StrictInt(t.localPort, 100, 65535);
  if (!localPort) return {std::nullopt, Tr(QT_TRANSLATE_NOOP("korvato::SettingsPage", "本机端口号格式错误"))};
  n.localPort = uint16_t(*localPort);
  const auto sysIp = ParseAddress(t.sysIp);
  if (!sysIp) return {std::nullopt, Tr(QT_TRANSLATE_NOOP("korvato::SettingsPage", "管理系统IP地址格式错误"))};
  n.sysIp = *sysIp;
  const auto sysPort = StrictInt(t.sysPort, 0, 65535);
  if (!sysPort) return {std::nullopt, Tr(QT_TRANSLATE_NOOP("korvato::SettingsPage", "管理系统端口号格式错误"))};
  n.sysPort = uint16_t(*sysPort);
  return {n, QString()};
}

}  // namespace korvato
