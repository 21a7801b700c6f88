# shellcheck shell=bash
# shellcheck disable=SC2154 # root: set by the script that sources this file
# Shared by the scripts (sourced, not run): configuring a build folder, the
# package's compiler flags, and the time each step takes.
#
# Environment:
#   CMAKE_GENERATOR        the generator of a new build folder (default: Ninja
#                          where ninja is installed, else Unix Makefiles); an
#                          existing folder keeps its own
#   CMAKE_CXX_COMPILER_LAUNCHER=ccache
#                          a compiler cache for a new build folder (optional;
#                          nothing needs it)
#   ZORVEK88_DEPS_CHECKED=1   scripts/install-deps returns at once (.ci/run
#                          sets it after installing everything it needs once)
#   ZORVEK88_FORMAT_CHECKED=1 scripts/test leaves out the format check (.ci/run
#                          checks once for all passes)
#   ZORVEK88_TIMINGS=FILE  each timed step appends "PASS STEP SECONDS" to FILE,
#                          PASS from ZORVEK88_PASS (.ci/run prints the table)

# zorvek88_configure <build dir> <cmake arguments>...: configures quietly.
zorvek88_configure() {
  local dir="$1"
  shift
  local generator=()
  if [ ! -f "$dir/CMakeCache.txt" ] && [ -z "${CMAKE_GENERATOR:-}" ] && command -v ninja >/dev/null; then
    generator=(-G Ninja)
  fi
  zorvek88_timed configure cmake -S "$root" -B "$dir" "${generator[@]}" "$@" >/dev/null
}

# zorvek88_timed <step> <command>...: runs the command and notes its time;
# returns the command's status.
zorvek88_timed() {
  local step="$1"
  shift
  local started status=0
  started=$(date +%s.%N)
  "$@" || status=$?
  zorvek88_note "$step" "$started"
  return $status
}

# zorvek88_note <step> <started, as date +%s.%N>: notes the time since then.
zorvek88_note() {
  if [ -n "${ZORVEK88_TIMINGS:-}" ]; then
    awk -v pass="${ZORVEK88_PASS:-run}" -v step="$1" -v started="$2" -v now="$(date +%s.%N)" \
      'BEGIN { printf "%s %s %.1f\n", pass, step, now - started }' >>"$ZORVEK88_TIMINGS"
  fi
}

# zorvek88_package_flags: sets package_args to the CMake arguments of the
# Debian package's build: Debian's hardening flags (optimisation, fortified
# functions, stack protector, read-only relocations bound at start), no build
# type of CMake's own, the /usr prefix and the package's files.
zorvek88_package_flags() {
  local cxxflags ldflags
  cxxflags="$(cd "$root" && DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --get CPPFLAGS) $(
    cd "$root" && DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --get CXXFLAGS)"
  ldflags="$(DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --get LDFLAGS)"
  # shellcheck disable=SC2034 # read by the script that calls this
  package_args=(-DCMAKE_BUILD_TYPE=None -DCMAKE_INSTALL_PREFIX=/usr
    -DCMAKE_CXX_FLAGS="$cxxflags" -DCMAKE_EXE_LINKER_FLAGS="$ldflags"
    -DCMAKE_MODULE_LINKER_FLAGS="$ldflags" -DCMAKE_SHARED_LINKER_FLAGS="$ldflags"
    -DZORVEK88_DEBIAN_PACKAGE=ON)
}
