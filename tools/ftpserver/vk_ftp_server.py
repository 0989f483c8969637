#!/usr/bin/python3
"""A test-only FTP server on 127.0.0.1 for vennkit's FTP tests (Debian's pyftpdlib).

    vk_ftp_server.py ROOT ANON_ROOT INFO_FILE LOG_FILE [--die-after BYTES] [--life SECONDS]
                     [--anon-write] [--drop-after BYTES | --quota BYTES] [--faults COUNT]
                     [--rename-keeps-existing] [--no-rename] [--fault-file PATH]

Listens on a free port of 127.0.0.1; serves ROOT to the user "vkuser" with a password made
fresh each run, and ANON_ROOT to anonymous users (read only; writable with --anon-write).
INFO_FILE (made readable by the owner only) receives two lines: the port and the password;
the password is never logged (pyftpdlib masks PASS in its command log).  With --die-after the
server ends its own process once a data transfer has moved that many bytes in either
direction, so a client sees the server go away part-way.  Two faults of uploads leave the server running:
--drop-after closes the session's data and control connections once an upload has brought
that many bytes (no answer: the server seems gone to that client); --quota stores at most that
many bytes of an upload and then answers 426 "No space left on device", as a server whose disc
has filled.  Only the first --faults uploads (default 1) meet the fault; later ones complete.
With --rename-keeps-existing a rename onto a name that exists is refused (550), as some
servers do; with --no-rename no user may rename at all (RNFR answers 550), though deleting
is still allowed.  With --fault-file the server looks for PATH before each command; a line
"before CMD N" or "after CMD N" found there (the file is then removed) makes the Nth CMD from
then on drop the session's connection, either instead of carrying it out or after carrying it
out without answering, as a server that goes away between two steps of a client's.
The server ends by itself after --life seconds (default 120).
"""
import errno
import logging
import os
import secrets
import sys
import threading
import warnings

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.filesystems import AbstractedFS
from pyftpdlib.handlers import DTPHandler, FTPHandler
from pyftpdlib.ioloop import RetryError
from pyftpdlib.servers import FTPServer


def main(argv):
    root, anon_root, info_file, log_file = argv[1:5]
    die_after = None
    life = 120.0
    anon_perm = "elr"
    upload_fault = None     # ("drop" | "quota", bytes)
    faults = 1
    keep_existing = False
    no_rename = False
    fault_file = None
    rest = argv[5:]
    while rest:
        if rest[0] in ("--anon-write", "--rename-keeps-existing", "--no-rename"):
            if rest[0] == "--anon-write":
                anon_perm = "elradfmw"
            elif rest[0] == "--no-rename":
                no_rename = True
            else:
                keep_existing = True
            rest = rest[1:]
            continue
        if rest[0] == "--die-after":
            die_after = int(rest[1])
        elif rest[0] == "--life":
            life = float(rest[1])
        elif rest[0] in ("--drop-after", "--quota"):
            upload_fault = (rest[0][2:6], int(rest[1]))
        elif rest[0] == "--faults":
            faults = int(rest[1])
        elif rest[0] == "--fault-file":
            fault_file = rest[1]
        else:
            sys.exit("vk_ftp_server: unknown option %s" % rest[0])
        rest = rest[2:]

    logging.basicConfig(filename=log_file, level=logging.DEBUG,
                        format="%(asctime)s %(message)s")
    password = secrets.token_hex(12)
    authorizer = DummyAuthorizer()
    user_perm = "elradfmwMT"
    if no_rename:
        user_perm, anon_perm = user_perm.replace("f", ""), anon_perm.replace("f", "")
    authorizer.add_user("vkuser", password, root, perm=user_perm)
    authorizer.add_user("nopass", "", root, perm="elr")
    with warnings.catch_warnings():   # the warning about anonymous writes is what was asked
        warnings.simplefilter("ignore")
        authorizer.add_anonymous(anon_root, perm=anon_perm)

    class Fault:
        """The armed fault of --fault-file: when ("before" | "after"), command, count left."""
        armed = None

        @staticmethod
        def due(cmd):
            if fault_file and os.path.exists(fault_file):
                with open(fault_file) as f:
                    when, name, n = f.read().split()
                os.remove(fault_file)
                Fault.armed = [when, name.upper(), int(n)]
                logging.info("fault armed: %s %s %s", when, name, n)
            if not Fault.armed or Fault.armed[1] != cmd:
                return None
            Fault.armed[2] -= 1
            if Fault.armed[2] > 0:
                return None
            when = Fault.armed[0]
            Fault.armed = None
            return when

    class CraftedFS(AbstractedFS):
        """Listings of a folder named CRAFTED also carry names no client should trust."""

        def format_list(self, basedir, listing, ignore_err=True):
            yield from super().format_list(basedir, listing, ignore_err)
            if os.path.basename(os.path.normpath(basedir)) == "CRAFTED":
                for name in ("..", "a/b", "..\\EVIL", "."):
                    line = "-rw-r--r--   1 owner    group           4 Jan 01 12:00 %s\r\n" % name
                    yield line.encode("utf8")

    class Handler(FTPHandler):
        withheld = False   # set while a command runs whose answer is never sent

        def process_command(self, cmd, *args, **kwargs):
            when = Fault.due(cmd)
            if when == "after":
                self.withheld = True
                super().process_command(cmd, *args, **kwargs)
            if when:
                logging.info("fault: connection dropped %s %s", when, cmd)
                self.close()
                return None
            return super().process_command(cmd, *args, **kwargs)

        def respond(self, resp, logfun=logging.debug):
            if self.withheld:
                self._last_response = resp
                logging.info("answer withheld: %s", resp)
                return None
            return super().respond(resp, logfun)

        def ftp_RNTO(self, path):
            if keep_existing and self._rnfr and os.path.lexists(path):
                self._rnfr = None
                self.respond("550 File exists.")
                return None
            return super().ftp_RNTO(path)

    Handler.authorizer = authorizer
    Handler.abstracted_fs = CraftedFS
    Handler.auth_failed_timeout = 0.1
    Handler.permit_foreign_addresses = False
    Handler.banner = "vennkit test server"

    if die_after is not None:
        class DyingDTP(DTPHandler):
            moved = 0
            def use_sendfile(self):
                return False   # every byte sent passes through send()

            def _die_if_done(self, n):
                DyingDTP.moved += n
                if DyingDTP.moved >= die_after:
                    logging.info("server ends itself after %d bytes", DyingDTP.moved)
                    logging.shutdown()
                    os._exit(0)

            def send(self, data):
                n = super().send(data)
                self._die_if_done(n or 0)
                return n

            def handle_read(self):
                before = self.tot_bytes_received
                super().handle_read()
                self._die_if_done(self.tot_bytes_received - before)

            handle_read_event = handle_read

        Handler.dtp_handler = DyingDTP
    elif upload_fault is not None:
        kind, limit = upload_fault

        class FaultyDTP(DTPHandler):
            """Uploads: the first `faults` ones break off after `limit` bytes."""
            left = faults

            def __init__(self, *args, **kwargs):
                super().__init__(*args, **kwargs)
                self.stored = 0
                self.faulty = None     # decided at the first bytes of a transfer

            def handle_read(self):
                if not self.receive:
                    return super().handle_read()
                if self.faulty is None:
                    self.faulty = FaultyDTP.left > 0
                    if self.faulty:
                        FaultyDTP.left -= 1
                if not self.faulty:
                    return super().handle_read()
                try:
                    chunk = self.recv(self.ac_in_buffer_size)
                except RetryError:
                    return
                except OSError:
                    return self.handle_error()
                self.tot_bytes_received += len(chunk)
                if not chunk:
                    self.transfer_finished = True
                    return
                keep = chunk[:max(0, limit - self.stored)]
                self.file_obj.write(keep)
                self.stored += len(keep)
                if self.stored < limit:
                    return
                if kind == "drop":
                    logging.info("upload dropped after %d bytes", self.stored)
                    self.cmd_channel.close()   # closes this channel and its file too
                else:
                    logging.info("upload refused after %d bytes: quota", self.stored)
                    self._resp = ("426 %s; transfer aborted." % os.strerror(errno.ENOSPC),
                                  logging.info)
                    self.close()

            handle_read_event = handle_read

        Handler.dtp_handler = FaultyDTP

    server = FTPServer(("127.0.0.1", 0), Handler)
    port = server.socket.getsockname()[1]
    fd = os.open(info_file + ".tmp", os.O_WRONLY | os.O_CREAT | os.O_TRUNC, 0o600)
    with os.fdopen(fd, "w") as f:
        f.write("%d\n%s\n" % (port, password))
    os.replace(info_file + ".tmp", info_file)

    timer = threading.Timer(life, lambda: os._exit(3))
    timer.daemon = True
    timer.start()
    server.serve_forever(timeout=0.2)


if __name__ == "__main__":
    main(sys.argv)
