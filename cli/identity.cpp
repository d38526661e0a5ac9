#include "identity.h"

#include <cstdio>

#include "base/ipv4.h"

namespace korvato::cli {
namespace {

std::string Dotted(const uint8_t* p) { return FormatIpv4(Ipv4Bytes{p[0], p[1], p[2], p[3]}); }

unsigned U16(const uint8_t* p) { return unsigned(p[0]) << 8 | p[1]; }

}  // namespace

Identity ParseIdentity(const QByteArray& block) {
  uint8_t b[42] = {};
  for (int i = 0; i < 42 && i < block.size(); ++i) b[i] = uint8_t(block[i]);
  Identity id;
  char buf[48];
  std::snprintf(buf, sizeof buf, "%02X%02X %02X%02X %02X%02X %02X%02X %02X%02X %02X%02X", b[0], b[1], b[2], b[3], b[4],
                b[5], b[6], b[7], b[8], b[9], b[10], b[11]);
  id.cpuId = buf;
  id.hardVer = U16(b + 12);
  id.softVer = U16(b + 14);
  std::snprintf(buf, sizeof buf, "%02X-%02X-%02X-%02X-%02X-%02X", b[16], b[17], b[18], b[19], b[20], b[21]);
  id.mac = buf;
  id.ip = Dotted(b + 22);
  id.mask = Dotted(b + 26);
  id.gateway = Dotted(b + 30);
  id.localPort = U16(b + 34);
  id.sysIp = Dotted(b + 36);
  id.sysPort = U16(b + 40);
  return id;
}

std::string IdentityLine(const Identity& id) {
  char buf[160];
  std::snprintf(buf, sizeof buf, "MAC %s  IP %s  HardVer %04X  SoftVer %04X", id.mac.c_str(), id.ip.c_str(), id.hardVer,
                id.softVer);
  return buf;
}

nlohmann::json IdentityJson(const Identity& id) {
  char hard[8], soft[8];
  std::snprintf(hard, sizeof hard, "%04X", id.hardVer);
  std::snprintf(soft, sizeof soft, "%04X", id.softVer);
  return {{"mac", id.mac},      {"ip", id.ip},           {"hard_ver", hard},      {"soft_ver", soft},
          {"cpu_id", id.cpuId}, {"mask", id.mask},       {"gateway", id.gateway}, {"port", id.localPort},
          {"sys_ip", id.sysIp}, {"sys_port", id.sysPort}};
}

}  // namespace korvato::cli
