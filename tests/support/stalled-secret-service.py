#!/usr/bin/python3
# stalled-secret-service.py
# Takes the Secret Service's name on the session bus and never answers a call to it: a keyring
# that hangs. Every caller waits out its own time-out. Prints "ready" once the name is its own;
# runs until it is stopped.
import sys
import time

import dbus

bus = dbus.SessionBus()
reply = bus.request_name("org.freedesktop.secrets", dbus.bus.NAME_FLAG_DO_NOT_QUEUE)
if reply != dbus.bus.REQUEST_NAME_REPLY_PRIMARY_OWNER:
    sys.exit("the name org.freedesktop.secrets is taken")
print("ready", flush=True)
# Nothing ever reads the calls that arrive: no main loop runs.
while True:
    time.sleep(3600)
