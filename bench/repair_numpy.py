"""repair_numpy.py LOG: the repair of a minute log written with numpy, as a yardstick for
quarnel-cli repair in run-datalog.sh (run it with Debian's /usr/bin/python3 -I).

It does what the program does to a minute log and nothing less: records in time order,
each time moved to the start of its minute, one record per minute (the earliest of the
minute, the first in the file among equal times), the new log written under a temporary
name and flushed, the former log kept as LOG.bak, the new one renamed to LOG, the directory
flushed after each rename. A log that would come out byte for byte as it is stays untouched.
"""

import os
import sys

import numpy as np

RECORD = np.dtype([("time", "<i4"), ("status", "<u2"), ("last", "<f4"),
                   ("max", "<f4"), ("min", "<f4"), ("avg", "<f4")])
LOG_TIME_OFFSET = 28800  # log time = Unix time + 28800, wrapping in 32 bits
MINUTE = 60


def sync_directory(path):
    fd = os.open(path, os.O_RDONLY | os.O_DIRECTORY)
    try:
        os.fsync(fd)
    finally:
        os.close(fd)


def repair(path):
    former = np.fromfile(path, dtype=np.uint8)
    count = former.size // RECORD.itemsize
    records = former[:count * RECORD.itemsize].view(RECORD)

    # The seconds into the minute, in 32-bit unsigned arithmetic as the program counts them,
    # wraps included.
    times = records["time"].view(np.uint32)
    remainders = (times - np.uint32(LOG_TIME_OFFSET)) % np.uint32(MINUTE)
    starts = (times - remainders).view(np.int32)

    # One stable sort on the minute, then on the seconds into it: the first record of each
    # minute is then the earliest, the first in the file among equal times.
    order = np.argsort(starts.astype(np.int64) * MINUTE + remainders, kind="stable")
    sorted_starts = starts[order]
    first = np.empty(count, dtype=bool)
    first[:1] = True
    np.not_equal(sorted_starts[1:], sorted_starts[:-1], out=first[1:])
    repaired = records[order[first]]
    repaired["time"] = sorted_starts[first]

    new_bytes = repaired.view(np.uint8)
    if new_bytes.size == former.size and np.array_equal(new_bytes, former):
        return

    directory = os.path.dirname(os.path.abspath(path))
    temporary = os.path.join(directory, ".numpy-repair.new")
    fd = os.open(temporary, os.O_WRONLY | os.O_CREAT | os.O_EXCL, 0o600)
    try:
        with os.fdopen(fd, "wb", closefd=False) as out:
            out.write(new_bytes.data)
        os.fchmod(fd, os.stat(path).st_mode & 0o7777)
        os.fsync(fd)
    finally:
        os.close(fd)
    os.rename(path, path + ".bak")
    sync_directory(directory)
    os.rename(temporary, path)
    sync_directory(directory)


if __name__ == "__main__":
    if len(sys.argv) != 2:
        sys.exit("usage: repair_numpy.py LOG")
    repair(sys.argv[1])
