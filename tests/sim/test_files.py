"""Block writes of files and folders into the simulator's file system, in the
chunks the desktop sends, with sameness by size and MD5 and paths confined."""
import hashlib
import os
import struct
import unittest

from simharness import Sim, block_req, crc_ok, main

FILE, FOLDER = 7, 8


def file_image(path: bytes, content: bytes, digest=None):
    digest = digest or hashlib.md5(content).digest()
    return struct.pack(">I", len(content)) + digest + bytes([len(path) & 0xFF]) + path + content


def chunks(image: bytes):
    """The desktop's chunking: header + up to 1024 content bytes first, then
    1024-byte pieces whose offset field is counted from the content."""
    h = 21 + image[20]
    first = min(h + 1024, len(image))
    out = [(0, image[:first])]
    at = first
    while at < len(image):
        n = min(len(image) - at, 1024)
        out.append((at - h, image[at:at + n]))
        at += n
    return out


class Files(unittest.TestCase):
    def setUp(self):
        self.sim = Sim(pty=False)

    def tearDown(self):
        self.sim.stop()

    def send(self, kind, image, offset, data):
        r = self.sim.udp(block_req(kind, len(image), offset, data))
        self.assertEqual(len(r), 16)
        self.assertTrue(crc_ok(r))
        self.assertEqual(r[:4], b"\x01\x64" + struct.pack(">H", kind))
        self.assertEqual(r[5], 0)
        self.assertEqual(struct.unpack(">I", r[6:10])[0], offset)
        self.assertEqual(r[10:14], b"\x00" * 4)
        return r[4]

    def send_file(self, path, content):
        image = file_image(path, content)
        results = [self.send(FILE, image, off, data) for off, data in chunks(image)]
        return results

    def host(self, *parts):
        return os.path.join(self.sim.fs, *parts)

    def test_folder_then_file_in_chunks(self):
        self.assertEqual(self.send(FOLDER, b"0:/KORVATO/Programmer\x00", 0, b"0:/KORVATO/Programmer\x00"), 0)
        self.assertTrue(os.path.isdir(self.host("KORVATO", "Programmer")))
        path = b"0:/KORVATO/Programmer/" + b"d" * 18  # 40 bytes: H = 61
        content = os.urandom(3000)
        image = file_image(path, content)
        self.assertEqual([len(d) for _, d in chunks(image)], [61 + 1024, 1024, 952])
        self.assertEqual([o for o, _ in chunks(image)], [0, 1024, 2048])
        self.assertEqual(self.send_file(path, content), [0, 0, 0])
        with open(self.host("KORVATO", "Programmer", "d" * 18), "rb") as f:
            self.assertEqual(f.read(), content)
        # The same file again: result 1 on the first chunk, nothing rewritten.
        self.assertEqual(self.send(FILE, image, 0, chunks(image)[0][1]), 1)
        # A changed file of the same size is taken.
        self.assertEqual(self.send_file(path, content[::-1]), [0, 0, 0])

    def test_small_and_empty_files_go_in_one_chunk(self):
        for content in (b"print('hi')\n", b""):
            with self.subTest(size=len(content)):
                self.assertEqual(self.send_file(b"0:/a/b/x.lua", content), [0])
                with open(self.host("a", "b", "x.lua"), "rb") as f:
                    self.assertEqual(f.read(), content)

    def test_paths_leaving_the_root_are_refused(self):
        for path in (b"0:/../escape.txt", b"0:/KORVATO/../../escape.txt", b"/etc/escape.txt",
                     b"1:/escape.txt", b"C:/escape.txt", b"0:/a/C:/escape.txt", b"0:\\..\\escape.txt"):
            with self.subTest(path=path):
                self.assertEqual(self.send_file(path, b"x"), [2])
                image = path + b"\x00"
                self.assertEqual(self.send(FOLDER, image, 0, image), 2)
        self.assertFalse(os.path.exists(os.path.join(os.path.dirname(self.sim.fs), "escape.txt")))

    def test_resent_chunk_after_a_lost_reply_is_taken_again(self):
        content = os.urandom(2500)
        image = file_image(b"0:/r.bin", content)
        parts = chunks(image)
        self.assertEqual(self.send(FILE, image, *parts[0]), 0)
        self.assertEqual(self.send(FILE, image, *parts[1]), 0)
        self.assertEqual(self.send(FILE, image, *parts[1]), 0)  # again, as after a time-out
        self.assertEqual(self.send(FILE, image, *parts[2]), 0)
        with open(self.host("r.bin"), "rb") as f:
            self.assertEqual(f.read(), content)

    def test_bad_images_are_refused_and_leave_nothing(self):
        wrong_digest = file_image(b"0:/bad.bin", b"abc", digest=b"\x00" * 16)
        self.assertEqual(self.send(FILE, wrong_digest, 0, wrong_digest), 2)
        self.assertEqual(os.listdir(self.sim.fs), [])
        image = file_image(b"0:/gap.bin", os.urandom(3000))
        parts = chunks(image)
        self.assertEqual(self.send(FILE, image, *parts[0]), 0)
        self.assertEqual(self.send(FILE, image, *parts[2]), 2)  # a gap
        self.assertEqual(self.send(9, b"x", 0, b"x"), 2)  # unknown kind
        self.assertFalse(os.path.exists(self.host("gap.bin")))


if __name__ == "__main__":
    main()
