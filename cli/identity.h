#pragma once
// The 42-byte identity block of a search reply, as text and as JSON.
#include <QByteArray>
#include <nlohmann/json.hpp>
#include <string>

namespace korvato::cli {

struct Identity {
  std::string cpuId, mac, ip, mask, gateway, sysIp;
  unsigned hardVer = 0, softVer = 0, localPort = 0, sysPort = 0;
};

Identity ParseIdentity(const QByteArray& block42);
std::string IdentityLine(const Identity& id);
nlohmann::json IdentityJson(const Identity& id);

}  // namespace korvato::cli
