#pragma once
// The checks of "修改IP参数": the six editable fields of the search group
// turned into the network block, or the message of the first field refused.
#include <QString>
#include <array>
#include <cstdint>
#include <optional>

#include "link/instrument_blocks.h"

namespace korvato {

struct NetworkTexts {
  QString localIp, netMask, gateway, localPort, sysIp, sysPort;
};

struct NetworkCheck {
  std::optional<NetworkSetup> setup;  // when every field was accepted
  QString message;                    // else what the message box says
};
// In the fields' order: own IP, mask, gateway (each an IPv4 address as
// base/ipv4.h reads it, spaces around allowed), own port (100 … 65535),
// management IP, management port (0 … 65535).
NetworkCheck CheckNetworkTexts(const NetworkTexts& t);

}  // namespace korvato
