# The live state of the module as JSON, with the keys of zorvek88-cmd --status --json.
import json

import zorvek88.sim as zorvek88  # with a real module: import zorvek88

zorvek88.plug()  # a virtual module on the virtual bus (not with a real module)
with zorvek88.Module() as module:
    print(json.dumps(module.status(), indent=2))
