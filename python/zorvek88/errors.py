"""The errors of zorvek88, one class per kind of failure. Each carries the exit
code zorvek88-cmd gives for the same failure (``exit_code``), so a script can
end as the command line would: ``sys.exit(error.exit_code)``."""


class Error(Exception):
    """Any failure of a zorvek88 call; the message is one line."""
    exit_code = 3


class UsageError(Error):
    """A call that cannot be made as asked (a closed module, a bad argument)."""
    exit_code = 1


class ChooseModuleError(UsageError):
    """Several modules are on the bus and no serial chose one; the message names them."""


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
    """The module refused, did not answer in time, or the operation failed."""
    exit_code = 3
