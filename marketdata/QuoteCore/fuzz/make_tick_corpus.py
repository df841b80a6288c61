#!/usr/bin/env python3
# Writes the seed files of TickFileFuzzer: its first byte picks the market (byte % 3: option, stock,
# future) and, with bit 2 set, the trading date from the file's own head; the rest is a tick file.
import os
import struct

HERE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "corpus", "TickFileFuzzer")


def tick_file(date, count, size, code_size=181, contract=1000000106, index_flag=0, lie_count=None):
    head = struct.pack("<8i", date, 0, -1, 116, 1, code_size, count if lie_count is None else lie_count, size)
    head += b"KRTICKDATA20140613".ljust(84, b"\0")
    code = struct.pack("<2i", contract, index_flag) + b"10000001".ljust(16, b"\0") + b"510050C2703M02500".ljust(24, b"\0")
    code = code.ljust(code_size, b"\0")[:code_size]
    rows = b""
    for i in range(count):
        row = struct.pack("<2iq", contract, 93000000 + 3000 * i, 10 * i)[:size]
        rows += row.ljust(size, b"\x11")
    return head + code + rows


def main():
    os.makedirs(HERE, exist_ok=True)
    seeds = {
        "option-sound": bytes([12]) + tick_file(20270315, 3, 76),
        "stock-index": bytes([4]) + tick_file(20270315, 4, 44, contract=30001, index_flag=1),
        "future-wide-records": bytes([14]) + tick_file(20270315, 2, 100, contract=90000102),
        "option-short-code-row": bytes([12]) + tick_file(20270315, 2, 76, code_size=60),
        "truncated": bytes([12]) + tick_file(20270315, 3, 76)[:-5],
        "lying-count": bytes([12]) + tick_file(20270315, 3, 76, lie_count=400000),
        "other-day": bytes([0]) + tick_file(20200101, 3, 76),
    }
    for name, data in seeds.items():
        with open(os.path.join(HERE, name), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main()
