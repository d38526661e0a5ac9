#!/usr/bin/python3
"""Writes the seed corpora: frames as the instrument and the desktop send
them, and small files of the kinds the readers take. Run it again after a
change of an input layout; the fuzzer's own finds are kept apart, in files
named regress-*, and are not touched."""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))


def crc16(data):
    crc = 0xFFFF
    for b in data:
        crc ^= b
        for _ in range(8):
            crc = (crc >> 1) ^ 0xA001 if crc & 1 else crc >> 1
    return data + bytes([crc & 0xFF, crc >> 8])


def be16(v):
    return struct.pack('>H', v)


def be32(v):
    return struct.pack('>I', v)


def floats(*vals):
    return b''.join(struct.pack('>f', v) for v in vals)


def rec(op, body):
    return bytes([op]) + struct.pack('<H', len(body)) + body


def write(target, name, data):
    folder = os.path.join(HERE, 'corpus', target)
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), 'wb') as f:
        f.write(data)


def clear(target):
    folder = os.path.join(HERE, 'corpus', target)
    if os.path.isdir(folder):
        for n in os.listdir(folder):
            if not n.startswith('regress-'):
                os.remove(os.path.join(folder, n))


# --- receive path: start(2 LE) count(2 LE) readbackBase(4 LE), records -----
def receive(start, count, base=0):
    return struct.pack('<HHI', start, count, base)


def receive_seeds():
    t = 'fuzz_receive_path'
    clear(t)
    meas = bytes([1, 3, 48]) + be16(0x0F0F) + be16(0) + be16(0x00FF) + be16(0) + floats(*[1.5 * i for i in range(10)])
    write(t, 'measurements', receive(0x0008, 24) + rec(1, meas))
    adc = bytes([1, 3, 36]) + floats(*[100.0 * i for i in range(9)])
    write(t, 'raw-adc', receive(0x0040, 18) + rec(1, adc))
    calib = crc16(bytes([1, 3, 464 & 0xFF]) + floats(*[0.25 * i for i in range(116)]))
    # A long read split over two reads of the interface.
    write(t, 'calibration-split', receive(0xC000, 232) + rec(0, calib[:200]) + rec(0, calib[200:]))
    ident = bytes(range(12)) + be16(0x0100) + be16(0x0203) + bytes([0x02, 0, 0, 0, 0, 1]) + bytes([127, 0, 0, 1]) + \
        bytes([255, 255, 255, 0]) + bytes([127, 0, 0, 254]) + be16(30010) + bytes([127, 0, 0, 1]) + be16(777)
    found = crc16(bytes([1, 3, 42]) + ident)
    write(t, 'search-replies', receive(0xFF00, 21) + rec(0, bytes([2, 0, 0, 0, 0, 1]) + found + bytes([2, 0, 0, 0, 0, 2]) + found))
    page = bytes([1, 3, 0]) + floats(*[float(i) for i in range(256)])
    write(t, 'wave-page-ch1', receive(0x2000, 512) + rec(1, page))
    write(t, 'wave-page-ch2-last', receive(0x4000 + 0x1FE, 512) + rec(1, page))
    write(t, 'write-echoes', receive(0xC000, 1) + rec(1, bytes([1, 6]) + be16(0xBFFF) + be16(1)) +
          rec(1, bytes([1, 0x10]) + be16(0xC000) + be16(232)) + rec(1, bytes([1, 0x86, 2])))
    run = bytes([1, 0x61, 1]) + be32(16) + be16(2) + floats(1.0, 2.0)
    write(t, 'sample-run', receive(0, 0) + rec(1, run))
    block = bytes([1, 0x64]) + be16(7) + bytes([0, 0]) + be32(0) + be16(0) + be16(0)
    write(t, 'block-and-lua-replies', receive(0, 0) + rec(1, block) + rec(1, bytes([1, 0x65, 0, 0])))
    mem = bytes([1, 0x66]) + be16(0) + be32(0x08000010) + be32(8) + b'\x00' + bytes(range(8))
    write(t, 'memory-read', receive(0, 0, 0x08000000) + rec(1, mem))
    write(t, 'dispatch-direct', receive(0x0008, 24) + rec(2, crc16(meas)) + rec(2, bytes([1, 0x90, 1, 0, 0])))
    write(t, 'print-text', receive(0, 0) + rec(3, b'hello\r\nwor') + rec(3, b'ld\n'))
    write(t, 'record-change', receive(0, 0) + rec(4 | 1, struct.pack('<HH', 0x0040, 18) + adc))


# --- simulator: instruments(1), records op(1) length(2 LE) bytes -----------
def read_req(start, count):
    return bytes([1, 3]) + be16(start) + be16(count)


def block_req(kind, total, offset, data):
    return bytes([1, 0x64]) + be16(kind) + be32(total) + be32(offset) + be32(len(data)) + data


def file_image(path, content):
    import hashlib
    p = path.encode()
    return be32(len(content)) + hashlib.md5(content).digest() + bytes([len(p)]) + p + content


def sim_seeds():
    t = 'fuzz_sim_request'
    clear(t)
    write(t, 'reads', b'\x01' + rec(0, read_req(0x0008, 24)) + rec(0, read_req(0x2000, 512)) + rec(1, read_req(0xC000, 232)))
    write(t, 'writes', b'\x01' + rec(0, bytes([1, 6]) + be16(0x0081) + be16(1500)) +
          rec(0, bytes([1, 0x10]) + be16(0x0081) + be16(2) + bytes([4]) + be16(1) + be16(2)) +
          rec(1, bytes([1, 0x0F]) + be16(0) + be16(10) + bytes([2, 0xFF, 0x03])) +
          rec(0, bytes([1, 5]) + be16(3) + be16(0xFF00)) + rec(0, bytes([1, 1]) + be16(0) + be16(16)))
    img = file_image('0:/KORVATO/dir/a.txt', b'hello file')
    write(t, 'file-write', b'\x01' + rec(0, block_req(7, len(img), 0, img)))
    img2 = file_image('0:/KORVATO/big.bin', bytes(range(256)) * 3)
    write(t, 'file-chunks', b'\x01' + rec(1, block_req(7, len(img2), 0, img2[:400])) +
          rec(1, block_req(7, len(img2), 400 - (len(img2) - 768), img2[400:])))
    folder = b'0:/KORVATO/new\x00'
    write(t, 'folder', b'\x01' + rec(0, block_req(8, len(folder), 0, folder)))
    write(t, 'lua-store', b'\x01' + rec(0, block_req(0, 11, 0, b'print("hi")')) + rec(0, bytes([1, 0x65]) + be16(3) + b'f()\x00'))
    write(t, 'memory-read', b'\x01' + rec(0, bytes([1, 0x66]) + be16(0) + be32(0x08000000) + be32(64)))
    write(t, 'search', b'\x03' + rec(4, read_req(0xFF00, 21)) + rec(8, b'\x01' + read_req(0xFF00, 21)) +
          rec(4, bytes([1, 6]) + be16(0xFF0B) + be16(0x7F00)))
    boot = rec(0, bytes([1, 6]) + be16(0xFF7F) + be16(2)) + rec(0, read_req(0xFF86, 1)) + \
        rec(0, bytes([1, 0x10]) + be16(0xFF88) + be16(5) + bytes([10]) + bytes(10)) + \
        rec(0, bytes([1, 6]) + be16(0xFF8D) + be16(0)) + \
        rec(0, bytes([1, 0x15, 0x0C, 0x06]) + be16(1) + be16(0) + be16(16) + bytes(range(16)) + bytes(512 - 16)) + \
        rec(0, bytes([1, 6]) + be16(0xFF8E) + be16(1))
    write(t, 'boot-loader', b'\x01' + boot)
    write(t, 'serial-noise', b'\x01' + rec(2 | 16, b'\x01\x15\x00\x00') + rec(1, read_req(0x0008, 24)))
    write(t, 'paths', b'\x01' + rec(3, b'0:/KORVATO/x.lua') + rec(3, b'../etc') + rec(3, b'0:\\a\\..\\b'))


def lua_seeds():
    t = 'fuzz_lua_appender'
    clear(t)
    write(t, 'split-lines', rec(0, b'abc') + rec(0, b'def\r\n') + rec(0, b'ghi\r\n'))
    write(t, 'crlf-after-pending', rec(0, b'abc') + rec(0, b'\r\n') + rec(0, b'xyz') + rec(0, b'\r\nuvw'))
    write(t, 'gbk-and-clear', rec(0, '测试\r\n'.encode('gbk')) + rec(0xFF, b'') + rec(0, b'lone\r') + rec(0, b'next\n'))
    write(t, 'overflow', rec(0, b'x' * 5000 + b'\n'))
    t = 'fuzz_lua_markers'
    clear(t)
    src = os.path.join(HERE, '..', 'lua', 'fixtures', 'shortcuts_gbk.lua')
    with open(src, 'rb') as f:
        write(t, 'shortcuts_gbk.lua', f.read())
    write(t, 'plain', b'--F01=note,cmd()\r\n--F16=last,x\n--F03=' + b'y' * 200 + b'\n')


def programmer_seeds():
    t = 'fuzz_device_csv'
    clear(t)
    with open(os.path.join(HERE, '..', 'programmer', 'fixtures', 'app', 'device.csv'), 'rb') as f:
        csv = f.read()
    write(t, 'fixture', bytes([0, 0, 0]) + csv)
    write(t, 'remarks', bytes([1, 0, 0xFF]) + 'h\r\nST(意法),STM32F1,STM32F103C8,a.lua\r\n\r\nNordic,nRF52,nRF52832,b.lua,extra\r\ntail'.encode('gbk'))
    t = 'fuzz_app_ini'
    clear(t)
    write(t, 'sections', b'[Main]\r\nCommInterface=0\r\nIPAddr=127.0.0.1\r\nUDPPort=30010\r\nSerialPortNo=3\r\n'
          b'[Lua]\r\nFileName1=C:\\x.lua\r\nLuaCmd1=test_gpio()\r\nLuaNote1=gpio\r\nLuaUser1=a\\nb\\\\c\r\nWordwrap=0\r\n'
          b'[Programmer]\r\nManufacturer=1\r\nSerial=2\r\nDevice=3\r\nInputDataFile1=/tmp/a.hex\r\nDataAddress1=134217728\r\n'
          b'OutputFolder=out\r\nOutputFileName=job\r\n[Other]\r\nkey=value\r\n')
    write(t, 'gbk', '[Programmer]\r\nOutputFolder=输出\r\nOutputFileName=烧录\r\n'.encode('gbk'))


def algo_image(section, address, size, name=b'Test 64KB'):
    """An ELF32 little-endian file with the section name table and one record
    section: FlashDevice (DevDscr) or StorageInfo (DevInfo)."""
    storage = section == b'DevInfo'
    record = bytearray(200 if storage else 0x10A0)
    at = 104 if storage else 132
    first = 0 if storage else 2
    record[first:first + len(name)] = name
    struct.pack_into('<II', record, at, address, size)
    names = b'\0.shstrtab\0' + section + b'\0'
    body = bytearray(52)
    body[:6] = b'\x7fELF\x01\x01'
    names_at = len(body)
    body += names
    record_at = len(body)
    body += record
    table = len(body)
    body += bytes(3 * 40)
    struct.pack_into('<I', body, 32, table)
    struct.pack_into('<HHH', body, 46, 40, 3, 1)
    for i, (name_at, offset, length) in ((1, (1, names_at, len(names))), (2, (11, record_at, len(record)))):
        struct.pack_into('<I', body, table + i * 40, name_at)
        struct.pack_into('<II', body, table + i * 40 + 16, offset, length)
    return bytes(body)


def flash_record_seeds():
    t = 'fuzz_flash_record'
    clear(t)
    write(t, 'flash-device', algo_image(b'DevDscr', 0x08000000, 0x10000))
    write(t, 'storage-info', algo_image(b'DevInfo', 0x90000000, 0x4000000))
    write(t, 'cut-short', algo_image(b'DevDscr', 0x08000000, 0x10000)[:300])
    write(t, 'other-section', algo_image(b'.text', 0, 0))


receive_seeds()
sim_seeds()
lua_seeds()
programmer_seeds()
flash_record_seeds()
