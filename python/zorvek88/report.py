"""One real-time report of Module.stream(): the columns of the CSV that
Module.record() and zorvek88-cmd --record write, as a named tuple.

time_s is in seconds since stream() was called; fault_flags is the number
whose bits the CSV shows as "0x..."; the inputs are booleans. Beside the
columns, monotonic_s is the host's time.monotonic() when the report was taken
in from the link."""

from collections import namedtuple

from ._native import report_fields


class Report(namedtuple("Report", report_fields())):
    __doc__ = __doc__
    monotonic_s: float
