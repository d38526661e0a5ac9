#pragma once
// What we set right in the Python interpreter libsigrokdecode embeds, once,
// right after the library started (the caller holds the library's lock).
namespace korvato::decode {

// Decoder.has_channel() as the decoders' base class offers it hands back
// True or False without the reference its caller takes over, so every call
// (the UART and SPI decoders ask once a channel each run) leaves the
// interpreter a reference short on the singleton, and some sixty decodes in,
// Python aborts the process freeing True. The method is replaced by one that
// calls the library's own and adds that reference.
void RepairHasChannel();

}  // namespace korvato::decode
