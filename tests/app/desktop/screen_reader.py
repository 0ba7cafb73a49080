"""The window as a screen reader sees it, read and worked through the accessibility tree.

Starts the program given, checks the name, role and state of every control, then enters the
example channel file through the tree (text set, buttons pressed, radio buttons chosen, the save
dialog filled) and compares the file written with the expected bytes. Keys go in only where the
tree cannot act: choosing an entry of a drop-down list and taking a channel's mark off.

Run inside a D-Bus session on an X display: screen_reader.py PROGRAM EXPECTED_FILE WORK_FOLDER
"""

import atexit
import os
import subprocess
import sys
import time

import pyatspi

PROGRAM, EXPECTED, WORK = sys.argv[1:4]
failures = []


def fail(text):
    failures.append(text)
    print("FAIL: " + text, flush=True)


def wait_for(what, test, seconds=20):
    """Polls test until it gives something true; fails the run when it never does."""
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        try:
            found = test()
        except Exception:  # a child that vanished mid-walk; try again
            found = None
        if found:
            return found
        time.sleep(0.1)
    fail("gave up waiting for " + what)
    raise SystemExit(finish())


def children(node):
    """The children still there: one can vanish while the tree is walked."""
    for i in range(node.childCount):
        try:
            child = node.getChildAtIndex(i)
        except Exception:
            continue
        if child is not None:
            yield child


def descendants(node):
    for child in children(node):
        yield child
        yield from descendants(child)


def states(node):
    return node.getState()


def origin(node):
    ext = node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    return ext.x, ext.y


def labelled_by(node):
    names = []
    for relation in node.getRelationSet():
        if relation.getRelationType() == pyatspi.RELATION_LABELLED_BY:
            names += [relation.getTarget(i).name for i in range(relation.getNTargets())]
    return names


def act(node, *names):
    """Runs the first of the named actions the node offers (Qt calls them Press or Toggle)."""
    action = node.queryAction()
    offered = [action.getName(i) for i in range(action.nActions)]
    for i, name in enumerate(offered):
        if name.lower() in (n.lower() for n in names):
            action.doAction(i)
            return
    fail("%s offers no %s, only %s" % (node.name, "/".join(names), offered))


def key(*keys):
    subprocess.run(["xdotool", "key", "--delay", "100", *keys], check=True)


program = subprocess.Popen(
    [PROGRAM], env=dict(os.environ, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", QT_QPA_PLATFORM="xcb"),
    stdout=subprocess.DEVNULL)


def stop():
    if program.poll() is None:
        program.terminate()
        try:
            program.wait(10)
        except subprocess.TimeoutExpired:
            program.kill()


# However the script ends, the window goes with it.
atexit.register(stop)


def finish():
    stop()
    if failures:
        print("%d checks failed" % len(failures))
        return 1
    print("the window read and worked through the accessibility tree")
    return 0


def application():
    for app in children(pyatspi.Registry.getDesktop(0)):
        if app.get_process_id() == program.pid:
            return app
    return None


def main_window():
    """The program's first window, once its controls are in the tree."""
    app = application()
    windows = list(children(app)) if app is not None else []
    if windows and client_area(windows[0]) is not None:
        return windows[0]
    return None


def client_area(window):
    """What the controls lie on: the element with the most children, once all are there."""
    areas = sorted(descendants(window), key=lambda n: n.childCount)
    return areas[-1] if areas and areas[-1].childCount >= 17 else None


frame = wait_for("the main window in the tree", main_window, seconds=60)
app = application()

# The controls by their place in the window (left, top as laid out, group boxes' children
# counted from the window's corner) and their role: never by the names under test.
ROLES = {
    "label": pyatspi.ROLE_LABEL, "text": pyatspi.ROLE_TEXT, "combo": pyatspi.ROLE_COMBO_BOX,
    "spin": pyatspi.ROLE_SPIN_BUTTON, "radio": pyatspi.ROLE_RADIO_BUTTON,
    "group": pyatspi.ROLE_PANEL, "list": pyatspi.ROLE_LIST, "button": pyatspi.ROLE_PUSH_BUTTON,
}
# name, kind, left, top, name read, labelled by, description
CONTROLS = [
    ("Label3", "label", 16, 8, "つなぐ場所", None, None),
    ("Edit1", "text", 104, 4, "つなぐ場所", "つなぐ場所", "インストール時に常に、一番上に表示されます。"),
    ("Label2", "label", 360, 8, "チャンネル", None, None),
    ("Label4", "label", 104, 28, "インストール時に常に、一番上に表示されます。", None, None),
    ("Label1", "label", 16, 52, "サーバーの系列", None, None),
    # A drop-down list reads its current value as its name; its label labels it.
    ("ComboBox1", "combo", 104, 48, None, "サーバーの系列", None),
    ("ComboBox2", "combo", 104, 72, None, "接続先", None),
    ("Label6", "label", 16, 104, "ポート", None, None),
    ("DSE1", "spin", 104, 100, "ポート", "ポート", None),
    ("Label7", "label", 12, 132, "文字コード", None, None),
    ("RB6", "radio", 104, 128, "UTF-8", None, "文字コード"),
    ("RB7", "radio", 240, 128, "ISO-2022-JP", None, "文字コード"),
    ("GroupBox1", "group", 4, 156, "入るチャンネル", None, None),
    ("CheckListBox1", "list", 12, 176, "入るチャンネル", None,
     "チェックを付けたチャンネルに自動接続します。"),
    ("GroupBox2", "group", 164, 168, "チャンネルを追加", None, None),
    ("Edit3", "text", 176, 188, "チャンネルを追加", None, None),
    ("Button1", "button", 332, 188, "を追加", None, None),
    ("GroupBox3", "group", 164, 228, "チャンネルの削除", None, None),
    ("Button2", "button", 180, 248, "選択しているチャンネルを削除", None, None),
    ("Label8", "label", 166, 292, "チェックを付けたチャンネルに自動接続します。", None, None),
    ("GroupBox4", "group", 4, 316, "スタートチャンネル", None, None),
    ("Label9", "label", 16, 336, "チャンネル", None, None),
    ("ComboBox3", "combo", 68, 332, None, "チャンネル", None),
    ("Label10", "label", 16, 356, "メッセージ", None, None),
    ("Edit2", "text", 68, 356, "メッセージ", "メッセージ", None),
    ("Button4", "button", 4, 388, "読み込み", None, None),
    ("Button3", "button", 340, 388, "保存", None, None),
]

everything = list(descendants(frame))
corner = origin(client_area(frame))

controls = {}
for name, kind, left, top, read, label, description in CONTROLS:
    at = [n for n in everything if n.getRole() == ROLES[kind] and
          origin(n) == (corner[0] + left, corner[1] + top)]
    if len(at) != 1:
        fail("%s: %d controls of role %s at %d, %d" % (name, len(at), kind, left, top))
        continue
    node = controls[name] = at[0]
    if read is not None and node.name != read:
        fail("%s reads %r, not %r" % (name, node.name, read))
    if label is not None and label not in labelled_by(node):
        fail("%s is labelled by %r, not by %r" % (name, labelled_by(node), label))
    if description is not None and node.description != description:
        fail("%s is described as %r, not %r" % (name, node.description, description))

if failures:
    raise SystemExit(finish())

spin = controls["DSE1"]
value = spin.queryValue()
if (value.currentValue, value.minimumValue, value.maximumValue) != (6667, 1, 65535):
    fail("the port reads %s in %s..%s" % (value.currentValue, value.minimumValue,
                                          value.maximumValue))
parts = [(n.getRole(), n.name) for n in children(spin)]
if parts != [(pyatspi.ROLE_PUSH_BUTTON, "増やす"), (pyatspi.ROLE_PUSH_BUTTON, "減らす"),
             (pyatspi.ROLE_PUSH_BUTTON, "ダイヤル")]:
    fail("the port field's parts are %r" % parts)
if states(controls["RB6"]).contains(pyatspi.STATE_CHECKED) or \
        not states(controls["RB7"]).contains(pyatspi.STATE_CHECKED):
    fail("ISO-2022-JP is not the one encoding checked at start")
if states(controls["Button3"]).contains(pyatspi.STATE_SENSITIVE):
    fail("保存 is available before there is anything to save")
if controls["CheckListBox1"].childCount != 0:
    fail("the channel list is not empty at start")

# ---- the example typed in through the tree


def text_of(node):
    text = node.queryText()
    return text.getText(0, text.characterCount)


controls["Edit1"].queryEditableText().setTextContents("Sample Network")
server = [n for n in descendants(controls["ComboBox2"]) if n.getRole() == pyatspi.ROLE_TEXT]
if len(server) != 1:
    fail("the server field has %d text fields" % len(server))
    raise SystemExit(finish())
server[0].queryEditableText().setTextContents("server1")

# The port set through its value, then stepped by its arrows, and back.
value.currentValue = 7000
wait_for("the port to read 7000", lambda: text_of(spin) == "7000")
act(children(spin).__next__(), "Press")
wait_for("the upper arrow to step the port", lambda: spin.queryValue().currentValue == 7001)
act(list(children(spin))[1], "Press")
wait_for("the lower arrow to step the port", lambda: spin.queryValue().currentValue == 7000)
value.currentValue = 0
wait_for("a port of 0 to be kept within the limits", lambda: text_of(spin) == "1")
value.currentValue = 6667
wait_for("the port to read 6667", lambda: text_of(spin) == "6667")

act(controls["RB6"], "Toggle", "Press")
wait_for("UTF-8 to be chosen", lambda: states(controls["RB6"]).contains(pyatspi.STATE_CHECKED))
if states(controls["RB7"]).contains(pyatspi.STATE_CHECKED):
    fail("both encodings are checked")
act(controls["RB7"], "Toggle", "Press")
wait_for("ISO-2022-JP to be chosen again",
         lambda: states(controls["RB7"]).contains(pyatspi.STATE_CHECKED))

channel_list = controls["CheckListBox1"]
for count, channel in enumerate(["#lobby", "#help"], start=1):
    controls["Edit3"].queryEditableText().setTextContents(channel)
    act(controls["Button1"], "Press")
    wait_for(channel + " in the channel list", lambda: channel_list.childCount == count)
entries = list(children(channel_list))
if [e.name for e in entries] != ["#lobby", "#help"]:
    fail("the channel list reads %r" % [e.name for e in entries])
for entry in entries:
    if entry.getRole() != pyatspi.ROLE_LIST_ITEM or \
            not states(entry).contains(pyatspi.STATE_CHECKED):
        fail("%s is not a checked list item" % entry.name)

# Keys: the mark of the last channel taken off, the start channel chosen. The window gets the
# keyboard first: with no window manager, nothing else gives it.
subprocess.run(["xdotool", "search", "--all", "--onlyvisible", "--pid", str(program.pid), "--name",
                ".", "windowfocus", "--sync"], check=True, stdout=subprocess.DEVNULL)
# A list or a combo box takes no focus through the tree in Qt 6.4: each is reached from the
# field after it.
controls["Edit3"].queryComponent().grabFocus()
wait_for("the channel name field to have the focus",
         lambda: states(controls["Edit3"]).contains(pyatspi.STATE_FOCUSED))
key("shift+Tab")
wait_for("the channel list to have the focus",
         lambda: states(channel_list).contains(pyatspi.STATE_FOCUSED))
key("End", "space")
wait_for("#help to lose its mark",
         lambda: not states(list(children(channel_list))[1]).contains(pyatspi.STATE_CHECKED))
if not states(list(children(channel_list))[0]).contains(pyatspi.STATE_CHECKED):
    fail("#lobby lost its mark too")
start = controls["ComboBox3"]
controls["Edit2"].queryComponent().grabFocus()
wait_for("the message field to have the focus",
         lambda: states(controls["Edit2"]).contains(pyatspi.STATE_FOCUSED))
key("shift+Tab")
wait_for("the start channel to have the focus",
         lambda: states(start).contains(pyatspi.STATE_FOCUSED))
key("Down")
wait_for("#lobby as the start channel", lambda: start.name == "#lobby")

controls["Edit2"].queryEditableText().setTextContents("ようこそ")
button3 = controls["Button3"]
wait_for("保存 to become available", lambda: states(button3).contains(pyatspi.STATE_SENSITIVE))


def other_window(text=None):
    """A window shown besides the main one, holding the given text if one is given."""
    for window in list(children(app))[1:]:
        if not states(window).contains(pyatspi.STATE_SHOWING):
            continue
        if text is None or any(text in n.name for n in descendants(window)):
            return window
    return None


act(button3, "Press")
dialog = wait_for("the save dialog", other_window)
names = [n for n in descendants(dialog) if n.getRole() == pyatspi.ROLE_TEXT and
         states(n).contains(pyatspi.STATE_EDITABLE) and states(n).contains(pyatspi.STATE_SHOWING)]
if len(names) != 1:
    fail("the save dialog has %d editable fields" % len(names))
    raise SystemExit(finish())
saved = os.path.join(WORK, "example.qchannel")
names[0].queryEditableText().setTextContents(saved)
default = [n for n in descendants(dialog) if n.getRole() == pyatspi.ROLE_PUSH_BUTTON and
           states(n).contains(pyatspi.STATE_IS_DEFAULT)]
if len(default) != 1:
    fail("the save dialog has %d default buttons" % len(default))
    raise SystemExit(finish())
wait_for("the dialog's save button to become available",
         lambda: states(default[0]).contains(pyatspi.STATE_SENSITIVE))
act(default[0], "Press")
box = wait_for("the confirmation", lambda: other_window("example.qchannelに保存しました。"))
ok = [n for n in descendants(box) if n.getRole() == pyatspi.ROLE_PUSH_BUTTON]
if len(ok) != 1:
    fail("the confirmation has %d buttons" % len(ok))
else:
    act(ok[0], "Press")
    wait_for("the confirmation to close", lambda: other_window() is None)

with open(saved, "rb") as written, open(EXPECTED, "rb") as expected:
    got, want = written.read(), expected.read()
if got != want:
    fail("the file written differs from the example:\n%r\n%r" % (got, want))
raise SystemExit(finish())
