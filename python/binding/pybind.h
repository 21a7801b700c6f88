#pragma once

// pybind11 beside Qt: Qt defines "slots" as a macro, which Python's own
// headers use as a member name. Every binding file includes pybind11 here.
#pragma push_macro("slots")
#undef slots
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>
#pragma pop_macro("slots")
