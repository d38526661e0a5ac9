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

Identity parseIdentity(const QByteArray& block42);
std::string identityLine(const Identity& id);
nlohmann::json identityJson(const Identity& id);

}  // namespace korvato::cli
