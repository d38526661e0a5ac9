#pragma once
// How the settings page lists an instrument that answered the search.
#include <QString>
#include <QTime>

namespace korvato {

struct FoundDevice;

// "09:05:07, MAC = 02-00-00-00-00-01,IP = 127.0.0.1,HardVer = 0102,SoftVer = 0304"
QString FoundDeviceLine(const FoundDevice& device, const QTime& at);
// "已扫描到: 3"
QString FoundCountText(int count);

}  // namespace korvato
