"""One real-time report of Module.stream(): the columns of the CSV that
Module.record() and zorvek88-cmd --record write, as a named tuple.

time_s is in seconds since stream() was called; fault_flags is the number
whose bits the CSV shows as "0x..."; the inputs are booleans."""

from collections import namedtuple

from ._native import report_fields

Report = namedtuple("Report", report_fields())
Report.__doc__ = __doc__
