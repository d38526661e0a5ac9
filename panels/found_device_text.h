#pragma once
// How the settings page lists an instrument that answered the search and
// fills the fields of the one selected.
#include <QString>
#include <QTime>
#include <array>
#include <cstdint>

namespace korvato {

struct FoundDevice;

// "09:05:07, MAC = 02-00-00-00-00-01,IP = 127.0.0.1,HardVer = 0102,SoftVer = 0304"
QString FoundDeviceLine(const FoundDevice& device, const QTime& at);
// "已扫描到: 3"
QString FoundCountText(int count);

// "192.168.1.211"
QString AddressText(const std::array<uint8_t, 4>& address);

// The texts of the search group's ten fields for one entry.
struct FoundDeviceFields {
  QString cpuId;    // "4B56 5349 …", two bytes a group
  QString hardVer;  // "0102"
  QString softVer;
  QString mac;  // "02-4B-56-00-00-01"
  QString ip, mask, gateway;
  QString localPort;
  QString sysIp;
  QString sysPort;
};
FoundDeviceFields FieldsOf(const FoundDevice& device);

}  // namespace korvato
