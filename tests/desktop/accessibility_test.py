#!/usr/bin/env python3
"""The program as a screen reader meets it: its accessibility tree over AT-SPI, read with pyatspi.

    accessibility_test.py CLIENT SERVICE

Runs inside tests/support/private-session.sh and xvfb-run (see CMakeLists.txt): starts the
accessibility bus of that private session, the stand-in SERVICE on free loopback ports with demo
signals, and the CLIENT with Qt's accessibility on. Then, as a screen-reader user would, through
the tree alone: fills in the login and presses 确 定, opens a chart from the menu, queries it and
steps its slot cursor, opens the statistics window and goes through its tabs, and waits for a
signal's pop-up. Every interactive control it meets must have a name; the chart's description
must follow the cursor; the pop-up must arrive as an alert. Everything started here is stopped
here, by its process id.
"""

import os
import socket
import subprocess
import sys
import tempfile
import time

import pyatspi

INTERACTIVE = {
    pyatspi.ROLE_PUSH_BUTTON, pyatspi.ROLE_CHECK_BOX, pyatspi.ROLE_RADIO_BUTTON, pyatspi.ROLE_TEXT,
    pyatspi.ROLE_PASSWORD_TEXT, pyatspi.ROLE_COMBO_BOX, pyatspi.ROLE_SPIN_BUTTON, pyatspi.ROLE_SLIDER,
    pyatspi.ROLE_TABLE, pyatspi.ROLE_PAGE_TAB, pyatspi.ROLE_MENU_ITEM, pyatspi.ROLE_MENU,
}

failures = []


def fail(message):
    failures.append(message)
    print("FAIL:", message, flush=True)


def free_port(kind):
    with socket.socket(socket.AF_INET, kind) as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def wait_for(what, probe, seconds=30):
    deadline = time.time() + seconds
    while time.time() < deadline:
        found = probe()
        if found:
            return found
        time.sleep(0.2)
    raise SystemExit(f"accessibility_test: gave up waiting for {what}")


def children(node):
    try:
        return [node.getChildAtIndex(i) for i in range(node.childCount)]
    except Exception:
        return []


def walk(node, depth=0):
    if node is None or depth > 40:
        return
    yield node
    for child in children(node):
        yield from walk(child, depth + 1)


def showing(node):
    try:
        return node.getState().contains(pyatspi.STATE_SHOWING)
    except Exception:
        return False


def find(root, role, name=None, showing_only=True):
    for node in walk(root):
        try:
            if node.getRole() == role and (name is None or node.name == name) and (not showing_only or showing(node)):
                return node
        except Exception:
            continue
    return None


def application():
    desktop = pyatspi.Registry.getDesktop(0)
    for app in children(desktop):
        if app is not None and app.name == "Orvandel":
            return app
    return None


def expect_named(where, root):
    """Every interactive control that shows under `root` has a name."""
    seen = 0
    for node in walk(root):
        try:
            role = node.getRole()
            if role not in INTERACTIVE or not showing(node):
                continue
            seen += 1
            if not node.name.strip():
                fail(f"{where}: a {node.getRoleName()} without a name (parent {node.parent.getRoleName()} {node.parent.name!r})")
        except Exception:
            continue
    if seen == 0:
        fail(f"{where}: no interactive control found")
    return seen


def press(node):
    action = node.queryAction()
    for i in range(action.nActions):
        if action.getName(i) in ("Press", "press", "click", "Toggle", "toggle", "SetFocus"):
            action.doAction(i)
            return
    action.doAction(0)


def start_program(client, environment, processes):
    """Starts the client, logs in through the tree alone, and returns (application, main window)."""
    process = subprocess.Popen([client], env=environment)
    processes.append(process)
    app = wait_for("the program in the accessibility tree", application)
    login = wait_for("the login dialog", lambda: find(app, pyatspi.ROLE_DIALOG))
    expect_named("login", login)
    account = find(login, pyatspi.ROLE_TEXT, "账  号：")
    password = find(login, pyatspi.ROLE_PASSWORD_TEXT, "密  码：")
    if account is None or password is None:
        raise SystemExit("accessibility_test: the login's fields are not named by their labels")
    account.queryEditableText().setTextContents("13912345678")
    password.queryEditableText().setTextContents("demo123")
    press(find(login, pyatspi.ROLE_PUSH_BUTTON, "确 定"))
    main_window = wait_for("the main window", lambda: find(app, pyatspi.ROLE_FRAME, "Orvandel v1.8.1"))
    return process, app, main_window


def open_from_menu(app, main_window, menu, item):
    """Opens `menu` of the menu bar through its action and presses its `item`."""
    press(find(main_window, pyatspi.ROLE_MENU_ITEM, menu, showing_only=False))
    found = wait_for(f"the menu {menu}", lambda: find(app, pyatspi.ROLE_MENU_ITEM, item), 10)
    expect_named(f"the menu {menu}", found.parent)
    press(found)


def stop(process):
    process.terminate()
    try:
        process.wait(timeout=10)
    except subprocess.TimeoutExpired:
        process.kill()


def check_main_window_statistics_and_alert(client, environment, processes):
    process, app, main_window = start_program(client, environment, processes)
    expect_named("main window", main_window)
    # The instructions and the risk warning on the frame's background are in the tree.
    for text in ("使用前，请详细阅读以下内容：", "微信交流群二维码"):
        if not any(node.name.startswith(text) for node in walk(main_window)):
            fail(f"the main window's background lacks {text!r}")

    # A signal's pop-up arrives as an alert.
    alert = wait_for("a signal's pop-up", lambda: find(app, pyatspi.ROLE_ALERT, "Orvandel信号"), 30)
    if "品种：" not in alert.description:
        fail(f"the pop-up's description reads {alert.description!r}")
    expect_named("pop-up", alert)

    # The statistics window, each of its tabs.
    open_from_menu(app, main_window, "设置及统计", "数据统计")
    tabs = wait_for("the statistics window", lambda: find(main_window, pyatspi.ROLE_PAGE_TAB_LIST))
    pages = [tab for tab in children(tabs) if tab.getRole() == pyatspi.ROLE_PAGE_TAB]
    for tab in pages:
        press(tab)
        time.sleep(0.5)
        expect_named(f"statistics tab {tab.name}", tab)
    if len(pages) != 8:
        fail(f"the statistics window's tabs read {[tab.name for tab in pages]}")
    stop(process)


def check_chart(client, environment, processes):
    process, app, main_window = start_program(client, environment, processes)
    open_from_menu(app, main_window, "热门品种", "纯碱")
    day = wait_for("the day chart", lambda: next(
        (node for node in walk(main_window)
         if node.name == "近23日曲线" and node.getRole() != pyatspi.ROLE_PANEL and showing(node)), None))
    # The chart window is the nearest ancestor of the chart that holds a 查询 button.
    window = day.parent
    while window is not None and find(window, pyatspi.ROLE_PUSH_BUTTON, "查询") is None:
        window = window.parent
    press(find(window, pyatspi.ROLE_PUSH_BUTTON, "查询"))
    time.sleep(2)
    expect_named("chart window", window)

    # A click on the chart selects a slot, → steps on: the description reads each slot.
    x, y, width, height = day.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    pyatspi.Registry.generateMouseEvent(x + 60, y + height // 2, "b1c")
    time.sleep(0.5)
    first = day.description
    pyatspi.Registry.generateKeyboardEvent(0xFF53, None, pyatspi.KEY_SYM)  # Right
    time.sleep(0.5)
    second = day.description
    if "开" not in first or "开" not in second or first == second:
        fail(f"the chart's description did not follow the cursor: {first!r} then {second!r}")
    stop(process)


def main():
    client, service = sys.argv[1], sys.argv[2]
    processes = []
    try:
        processes.append(subprocess.Popen(["/usr/libexec/at-spi-bus-launcher", "--launch-immediately"],
                                          stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL))
        time.sleep(1)
        data = tempfile.mkdtemp()
        http, picture, udp, signal = (free_port(socket.SOCK_STREAM), free_port(socket.SOCK_STREAM),
                                      free_port(socket.SOCK_DGRAM), free_port(socket.SOCK_DGRAM))
        processes.append(subprocess.Popen(
            [service, "--host", "127.0.0.1", "--http-port", str(http), "--picture-port", str(picture),
             "--udp-port", str(udp), "--db", os.path.join(data, "service.sqlite"), "--demo-signals", "2"],
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL))
        time.sleep(1)
        environment = dict(os.environ, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", QT_QPA_PLATFORM="xcb",
                           ORVANDEL_SERVICE_HOST="127.0.0.1", ORVANDEL_SERVICE_PORT=str(http),
                           ORVANDEL_PICTURE_PORT=str(picture), ORVANDEL_HEARTBEAT_PORT=str(udp),
                           ORVANDEL_SIGNAL_PORT=str(signal))
        check_main_window_statistics_and_alert(client, environment, processes)
        check_chart(client, environment, processes)
    finally:
        for process in reversed(processes):
            stop(process)
    if failures:
        print(f"{len(failures)} failure(s)")
        return 1
    print("every control met has a name; the chart is described by its cursor; the pop-up is an alert")
    return 0


if __name__ == "__main__":
    sys.exit(main())
