#!/usr/bin/python3
"""A faulty network between one client and an instrument: a UDP relay that
holds back the reply to the n-th request and drops requests by number.

    udp_proxy.py --target 127.0.0.1:PORT [--function 0x64]
                 [--hold N:MS ...] [--drop N ...]

Prints "ready PORT" (the port the client sends to) on stdout, then one line
for each request it drops and each reply it holds. Requests are counted from
1, only those of --function when given (the others pass untouched). The
instrument answers each request at most once, in order, so the replies that
come back belong to the forwarded requests in the order they went.
"""
import argparse
import heapq
import selectors
import socket
import sys
import time


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--target", required=True)
    ap.add_argument("--function", type=lambda s: int(s, 0))
    ap.add_argument("--hold", action="append", default=[])
    ap.add_argument("--drop", action="append", type=int, default=[])
    args = ap.parse_args()
    host, port = args.target.rsplit(":", 1)
    target = (host, int(port))
    holds = {int(n): int(ms) / 1000.0 for n, ms in (h.split(":") for h in args.hold)}

    front = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    front.bind(("127.0.0.1", 0))
    back = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    back.bind(("127.0.0.1", 0))
    sel = selectors.DefaultSelector()
    sel.register(front, selectors.EVENT_READ)
    sel.register(back, selectors.EVENT_READ)
    print("ready", front.getsockname()[1], flush=True)

    client = None
    counted = 0
    in_flight = []  # request numbers (0: not counted) awaiting their reply
    later = []      # (due, seq, datagram) replies held back
    seq = 0
    while True:
        timeout = max(0.0, later[0][0] - time.monotonic()) if later else None
        for key, _ in sel.select(timeout):
            data, sender = key.fileobj.recvfrom(65536)
            if key.fileobj is front:
                client = sender
                number = 0
                if args.function is None or (len(data) > 1 and data[1] == args.function):
                    counted += 1
                    number = counted
                if number in args.drop:
                    print("dropped request", number, flush=True)
                    continue
                in_flight.append(number)
                back.sendto(data, target)
            elif client is not None:
                number = in_flight.pop(0) if in_flight else 0
                if number in holds:
                    print("held reply", number, flush=True)
                    seq += 1
                    heapq.heappush(later, (time.monotonic() + holds[number], seq, data))
                else:
                    front.sendto(data, client)
        while later and later[0][0] <= time.monotonic():
            front.sendto(heapq.heappop(later)[2], client)


if __name__ == "__main__":
    try:
        main()
    except KeyboardInterrupt:
        sys.exit(0)
