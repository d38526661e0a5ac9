#!/usr/bin/env bash
# The protocol decoders on the oscilloscope page, offscreen: a UART decode of
# a 16K capture, and the page refreshed with a UART decoder row shown (wall
# clock, and the CPU time of the page's thread).
set -euo pipefail
: "${BUILD:?BUILD must name the build folder}"
bench="$BUILD/bench/decode_bench"
[ -x "$bench" ] || { echo "scenario_scope_decode: not built" >&2; exit 0; }
export QT_QPA_PLATFORM=offscreen

uart=$("$bench" uart 30)
uart_cpu=$("$bench" uart-cpu 30)
refresh=$("$bench" refresh 30)
refresh_cpu=$("$bench" refresh-cpu 30)
echo "figure scope.decode_uart_16k_ms = $uart ms"
echo "figure scope.decode_uart_16k_cpu_ms = $uart_cpu ms"
echo "figure scope.refresh_16k_decoded_ms = $refresh ms"
echo "figure scope.refresh_16k_decoded_cpu_ms = $refresh_cpu ms"
