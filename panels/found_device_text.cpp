/*
 * Turns a found device's raw bytes and numbers into display text, as one list line or as a set of
 * separate fields. The functions keep no state; addresses in the fields go through AddressText(),
 * while the list line formats its own.
 */
#include "found_device_text.h"

#include <QCoreApplication>

#include "base/ipv4.h"
#include "link/instrument_state.h"

namespace korvato {

QString FoundDeviceLine(const FoundDevice& e, const QTime& at) {
  return QString::asprintf(
      "%02d:%02d:%02d, MAC = %02X-%02X-%02X-%02X-%02X-%02X,IP = %d.%d.%d.%d,HardVer = %04X,SoftVer = %04X", at.hour(),
      at.minute(), at.second(), e.mac[0], e.mac[1], e.mac[2], e.mac[3], e.mac[4], e.mac[5], e.ip[0], e.ip[1], e.ip[2],
      e.ip[3], e.hardVer, e.softVer);
}

QString FoundCountText(int count) {
  // A free function has no tr(), so the settings page's translation context is named here; the
  // text must match that context's entry to be translated.
  return QCoreApplication::translate("korvato::SettingsPage", "已扫描到: %1").arg(count);
}

QString AddressText(const std::array<uint8_t, 4>& a) { return QString::fromStdString(FormatIpv4(a)); }

FoundDeviceFields FieldsOf(const FoundDevice& e) {
  const auto& c = e.cpuId;
  FoundDeviceFields f;
  // Two hex digits a byte keep leading zeros: bytes 0x4B, 0x06 give 4B06.
  f.cpuId = QString::asprintf("%02X%02X %02X%02X %02X%02X %02X%02X %02X%02X %02X%02X", c[0], c[1], c[2], c[3], c[4],
                              c[5], c[6], c[7], c[8], c[9], c[10], c[11]);
  f.hardVer = QString::asprintf("%04X", e.hardVer);
  f.softVer = QString::asprintf("%04X", e.softVer);
  f.mac =
      QString::asprintf("%02X-%02X-%02X-%02X-%02X-%02X", e.mac[0], e.mac[1], e.mac[2], e.mac[3], e.mac[4], e.mac[5]);
  f.ip = AddressText(e.ip);
  f.mask = AddressText(e.mask);
  f.gateway = AddressText(e.gateway);
  f.localPort = QString::number(e.localPort);
  f.sysIp = AddressText(e.sysIp);
  f.sysPort = QString::number(e.sysPort);
  return f;
}

}  // namespace korvato
