"""The errors of zorvek88, one class per kind of failure. Each carries the exit
code zorvek88-cmd gives for the same failure (``exit_code``), so a script can
end as the command line would: ``sys.exit(error.exit_code)``, and the serial of
the module it is about (``serial``; None where no module was chosen), which
its message names too."""

import builtins
from typing import Optional


class Error(Exception):
    """Any failure of a zorvek88 call; the message is one line."""
    exit_code: int = 3
    serial: Optional[str] = None


class UsageError(Error):
    """A call that cannot be made as asked (a closed module, a bad argument, a module
    this program holds open already)."""
    exit_code = 1


class ChooseModuleError(UsageError):
    """Several modules are on the bus and no serial chose one; the message names them
    and Module(serial=...) as the way to choose."""


class BadSettingsError(UsageError):
    """A settings file or object that does not pass its check; the message lists the problems."""


class NoModuleError(Error):
    """No module found, or the module cannot be opened."""
    exit_code = 2


class NotFoundError(NoModuleError):
    """The module with the serial asked for is not on the bus."""


class ModuleLostError(NoModuleError):
    """The module left the bus (unplugged, restarted) during the call."""


class FailedError(Error):
    """The module refused, or the operation failed."""
    exit_code = 3


class TimeoutError(FailedError, builtins.TimeoutError):
    """A wait ran out: the module did not answer, did not arrive, or sent no report in
    time. Also a built-in TimeoutError, so ``except TimeoutError`` catches it."""
