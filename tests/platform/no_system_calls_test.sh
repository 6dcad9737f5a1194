#!/bin/sh
# No system call outside the platform layer: fails, naming the object file
# and the function, when an object of the programs above the platform calls
# one of the system's functions below itself rather than through platform/,
# whose back ends each make the call their own way.
# Usage: no_system_calls_test.sh NM SOURCE_DIR OBJECT..., where an OBJECT
# may be a CMake list of them (";" between).
set -eu
nm=$1
sources=$2
shift 2
objects=$(printf '%s;' "$@")
set -f
IFS=';'
# shellcheck disable=SC2086 # split on ";" alone, as CMake joins a list
set -- $objects
unset IFS
set +f
if [ $# -eq 0 ]; then
  echo "no object files to look at" >&2
  exit 1
fi

# The functions, each also under the C library's other names for it: with
# "64" (large files), "_chk" (fortified) or "_2" (a checked open) after it,
# and with underscores before it, as glibc's older stat and Apple's linker
# name them.
calls="open openat close read write pread pwrite stat fstat lstat fstatat statx xstat fxstat lxstat fxstatat
mkostemp mkostemps mkstemp mkstemps mkdtemp chmod fchmod fchmodat rename renameat renameat2 renamex_np unlink unlinkat
mkdir mkdirat rmdir fork vfork execl execle execlp execv execve execvp execvpe fexecve posix_spawn posix_spawnp
waitpid waitid kill signal sigaction sigprocmask pthread_sigmask getenv secure_getenv setenv unsetenv putenv clearenv
dlopen dlsym prctl signalfd flock sendfile pipe pipe2 dup dup2 dup3 ioctl syscall sysconf getpwuid getpwuid_r getuid
geteuid opendir fdopendir readdir"
pattern="^_*($(echo $calls | tr ' ' '|'))(64)?(_chk|_2)?\$"

# An object of a unity build names the sources it was compiled from.
origin() {
  case $1 in
  */Unity/*.cxx.o)
    list=$(sed -n 's|^#include "'"$sources"'/\(.*\)"$|\1|p' "${1%.o}" | tr '\n' ' ')
    echo " (of ${list% })"
    ;;
  esac
}

status=0
for object in "$@"; do
  shown=$(echo "${object#"$PWD"/}" | sed 's|/\./|/|g')
  if [ ! -f "$object" ]; then
    echo "$shown: not built" >&2
    status=1
    continue
  fi
  for symbol in $("$nm" -u "$object" | awk '{ print $NF }' | grep -E "$pattern" || true); do
    echo "$shown$(origin "$object"): calls $symbol, which only platform/ may call" >&2
    status=1
  done
done
if [ "$status" -eq 0 ]; then
  echo "$# object files, none calling the system"
fi
exit $status
