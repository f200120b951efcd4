#!/bin/sh
# Records how it was started into $KESTRUM_RECORD_FILE: its working folder, whether descriptor
# $KESTRUM_PROBE_FD reached it ("fd open" / "fd closed"), then each argument on a line of its own.
# The record appears all at once (written aside, then renamed), so a reader never sees half of it.
if [ -n "$KESTRUM_PROBE_FD" ] && [ -e "/proc/$$/fd/$KESTRUM_PROBE_FD" ]; then probe="fd open"; else probe="fd closed"; fi
out=${KESTRUM_RECORD_FILE:?}
{
    pwd -P
    echo "$probe"
    for argument in "$@"; do
        printf '%s\n' "$argument"
    done
} >"$out.part" && mv "$out.part" "$out"
