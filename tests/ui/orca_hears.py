"""Works the program under Orca and checks what Orca said.

Runs inside a virtual X screen and a session bus (see orca-hears). Each
step presses keys and waits for what Orca should say; a step fails when
Orca does not say it in time, or says what it must not (a character of
the key while the key box shows stars).
"""
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time

PROGRAM, VERSION = sys.argv[1], sys.argv[2]
# A key none of whose 3-character pieces occurs in anything else Orca
# logs or says.
KEY = "Qz7Xj4Wv"
KEY_PIECES = [KEY[i:i + 3] for i in range(len(KEY) - 2)]
# Orca must speak a command's outcome within this long of the file's
# change on disk (the flood of progress events once kept it silent for
# 20 s and more).
OUTCOME_SECONDS = 5.0
FILE_SIZE = 16 * 1024 * 1024

def masked(text):
    for piece in KEY_PIECES:
        text = text.replace(piece, "<key>")
    return text


class Failure(Exception):
    pass


class Session:
    """Orca and the program, and what Orca said: live from Speech
    Dispatcher's file (one utterance after the other), and, once Orca has
    ended and written out its debug log, from that log with the time of
    each utterance and every event Orca got."""

    def __init__(self, root):
        self.root = root
        self.log = os.path.join(root, "orca-debug.log")
        self.said_file = os.path.join(root, "said.txt")
        self.children = []
        self.failures = []
        self.env = dict(os.environ)
        # (row, wall-clock seconds of the day from, to): spans in which no
        # piece of the key may reach Orca.
        self.key_hidden = []
        # (row, outcome, the moment the file changed): checked in the log.
        self.outcomes = []

    def start(self, args, **kwargs):
        child = subprocess.Popen(args, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                                 start_new_session=True, **kwargs)
        self.children.append(child)
        return child

    def stop_all(self):
        for child in reversed(self.children):
            if child.poll() is None:
                try:
                    os.killpg(child.pid, signal.SIGTERM)
                except ProcessLookupError:
                    pass
            try:
                child.wait(timeout=15)
            except subprocess.TimeoutExpired:
                os.killpg(child.pid, signal.SIGKILL)
                child.wait()

    def spoken(self):
        try:
            with open(self.said_file, encoding="utf-8", errors="replace") as said:
                return said.read()
        except FileNotFoundError:
            return ""

    def mark(self):
        return len(self.spoken())

    def said(self, since):
        return re.sub(r"\s+", " ", self.spoken()[since:])

    def wait_for(self, since, wanted, seconds):
        deadline = time.monotonic() + seconds
        while wanted not in self.said(since):
            if time.monotonic() > deadline:
                return False
            time.sleep(0.1)
        return True

    def keys(self, *keys):
        for key in keys:
            if key.startswith("alt+"):
                # Alt held well around the letter: where Alt's release reaches
                # the window without a key since its press, the window takes
                # it for Alt alone, which closes the menu just opened.
                for step in (["keydown", "alt"], ["key", key[4:]], ["keyup", "alt"]):
                    subprocess.run(["xdotool"] + step, check=True)
                    time.sleep(0.3)
            else:
                subprocess.run(["xdotool", "key", key], check=True)
            time.sleep(0.4)

    def type(self, text):
        subprocess.run(["xdotool", "type", "--delay", "200", text], check=True)
        time.sleep(1.0)

    def check(self, row, ok, message, heard):
        if ok:
            print(f"ok    {row}: {message}")
            return
        print(f"FAIL  {row}: {message}\n      Orca said: {masked(heard)}")
        self.failures.append(row)

    def expect(self, row, since, wanted, seconds=8.0):
        found = self.wait_for(since, wanted, seconds)
        self.check(row, found, f'says "{wanted}"', self.said(since))
        return found

    def log_entries(self):
        """(seconds of the day, text) for each entry of Orca's debug log."""
        try:
            with open(self.log, encoding="utf-8", errors="replace") as log:
                text = log.read()
        except FileNotFoundError:
            return []
        entries = []
        for match in re.finditer(r"^(\d\d):(\d\d):(\d\d\.\d+) - (.*?)(?=^\d\d:\d\d:\d\d\.\d+ - |\Z)",
                                 text, re.S | re.M):
            hours, minutes, seconds, body = match.groups()
            entries.append((int(hours) * 3600 + int(minutes) * 60 + float(seconds), body))
        return entries

    def check_log(self):
        """The checks made on Orca's debug log once Orca has ended."""
        entries = self.log_entries()
        utterances = []
        for when, body in entries:
            spoken = re.match(r"SPEECH OUTPUT: '(.*?)'(?: voice=\w+)? ?\{", body, re.S)
            if spoken:
                utterances.append((when, re.sub(r"\s+", " ", spoken.group(1)).strip()))
        self.check("Orca's log", bool(utterances), "holds what Orca said", "")
        for row, start, end in self.key_hidden:
            inside = [body for when, body in entries if start <= when <= end]
            words = [w for when, w in utterances if start <= when <= end]
            single = [w for w in words if len(w) == 1 and w in KEY]
            self.check(row, not single, "Orca spoke no character of the key", " | ".join(words))
            leaked = [p for p in KEY_PIECES if any(p in body for body in inside)]
            self.check(row, not leaked, "no event or text Orca got holds a piece of the key",
                       " | ".join(words))
        for row, outcome, ended in self.outcomes:
            said = [when for when, words in utterances if outcome in words and when >= ended - 5]
            delay = said[0] - ended if said else None
            self.check(row, delay is not None and delay <= OUTCOME_SECONDS,
                       f'"{outcome}" within {OUTCOME_SECONDS} s of the end'
                       + (f" (took {delay:.1f} s)" if delay is not None else " (never said)"),
                       "")


def seconds_of_day():
    now = time.time()
    local = time.localtime(now)
    return local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec + (now % 1)


def speech_setup(env, said):
    """Speech Dispatcher, as Orca starts it, writes each utterance to said
    instead of sounding it: a virtual screen has no sound device, and
    without a working speech server Orca waits for one and says nothing."""
    config = os.path.join(env["XDG_CONFIG_HOME"], "speech-dispatcher")
    os.makedirs(os.path.join(config, "modules"), exist_ok=True)
    with open(os.path.join(config, "speechd.conf"), "w") as f:
        f.write('Timeout 5\nAddModule "said" "sd_generic" "said.conf"\n'
                'DefaultModule said\nAudioOutputMethod "libao"\n')
    with open(os.path.join(config, "modules", "said.conf"), "w") as f:
        f.write("GenericExecuteSynth \"printf '%%s\\\\n' \\'$DATA\\' >> %s\"\n" % said)
        f.write('AddVoice "en" "MALE1" "said"\n')
    # libao's null driver takes the sound the module does not make.
    with open(os.path.join(env["HOME"], ".libao"), "w") as f:
        f.write("default_driver=null\n")


def stop_speech(env):
    """Speech Dispatcher leaves its session; it is ended by its pid file."""
    folder = os.path.join(env["XDG_RUNTIME_DIR"], "speech-dispatcher", "pid")
    try:
        names = os.listdir(folder)
    except FileNotFoundError:
        return
    for name in names:
        try:
            with open(os.path.join(folder, name)) as f:
                os.kill(int(f.read().strip()), signal.SIGTERM)
        except (OSError, ValueError):
            pass


def run(session, folder):
    home = os.path.join(session.root, "home")
    env = session.env
    env.update({
        "HOME": home,
        "XDG_CONFIG_HOME": os.path.join(home, ".config"),
        "XDG_DATA_HOME": os.path.join(home, ".local", "share"),
        "XDG_CACHE_HOME": os.path.join(home, ".cache"),
        "XDG_RUNTIME_DIR": os.path.join(session.root, "run"),
    })
    for name in ("XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_RUNTIME_DIR"):
        os.makedirs(env[name], mode=0o700, exist_ok=True)
    speech_setup(env, os.path.join(session.root, "said.txt"))

    # The X server answers a client before anything starts.
    for _ in range(50):
        if subprocess.run(["xwd", "-root", "-silent"], stdout=subprocess.DEVNULL,
                          stderr=subprocess.DEVNULL).returncode == 0:
            break
        time.sleep(0.1)
    else:
        sys.exit(75)

    session.start(["/usr/libexec/at-spi-bus-launcher", "--launch-immediately"], env=env)
    session.start(["openbox"], env=env)
    time.sleep(1)
    session.start(["orca", "--debug-file", session.log], env=env)
    if not session.wait_for(0, "Screen reader on", 30):
        raise Failure("Orca did not say it started")

    plain = os.path.join(folder, "report.txt")
    with open(plain, "wb") as f:
        f.write(os.urandom(FILE_SIZE))
    app_env = dict(env, QT_QPA_PLATFORM="xcb")
    since = session.mark()
    session.start([PROGRAM, plain], env=app_env)
    # A load puts the focus in the key box.
    if not session.wait_for(since, "Key: password text", 60):
        raise Failure("Orca never read the key box after the start: "
                      + session.said(since))
    time.sleep(1)

    # Menus: each says its name as it opens, its entries their shortcuts.
    since = session.mark()
    session.keys("alt+f")
    session.expect("menu name", since, "File menu")
    session.expect("menu shortcut", since, "Load Ctrl+A")
    session.keys("Down")
    session.expect("menu shortcut", since, "Exit Ctrl+Q")
    session.keys("Escape", "Escape")
    since = session.mark()
    session.keys("alt+e")
    session.expect("menu name", since, "Encryption menu")
    session.expect("menu shortcut", since, "Encrypt Ctrl+E")
    session.keys("Down")
    session.expect("menu shortcut", since, "Decrypt Ctrl+D")
    session.keys("Escape", "Escape")
    session.wait_for(since, "Key: password text", 5)

    # About box: its texts, its version and its button.
    since = session.mark()
    session.keys("alt+a")
    session.expect("about box", since, "About Quenmire dialog")
    session.expect("about version", since, f"Quenmire version {VERSION}")
    session.expect("about box", since, "Ok push button")
    session.keys("Escape")
    session.wait_for(since, "Key: password text", 5)

    # The key typed, and typed again over the selected key: Orca says a
    # star for each character, never the character.
    since, hidden_from = session.mark(), seconds_of_day()
    session.type(KEY)
    session.keys("Home", "shift+End")
    session.expect("key box", since, f"{len(KEY)} star characters selected")
    session.type(KEY)
    time.sleep(1)

    # Back in the box from See key, the box selects its text, and Orca reads
    # the selection whole: every star, then (See key on) every character.
    since = session.mark()
    session.keys("Tab")
    session.expect("See key", since, "See key check box not checked")
    session.keys("shift+Tab")
    session.expect("selection", since, f"Key: password text {len(KEY)} star characters selected")
    session.key_hidden.append(("key box", hidden_from, seconds_of_day()))

    # See key on: the key box reads as it shows, the key itself.
    since = session.mark()
    session.keys("Tab")
    session.expect("See key", since, "See key check box not checked")
    session.keys("space")
    session.expect("See key", since, "checked")
    session.keys("shift+Tab")
    session.expect("See key", since, f"text {KEY} selected")
    session.keys("Tab")
    session.keys("space")
    session.expect("See key", since, "not checked")
    session.keys("shift+Tab")
    session.expect("See key", since, "Key: password text")
    hidden_from = seconds_of_day()

    # A refusal is read out when it happens: no key.
    session.keys("Home", "shift+End", "BackSpace")
    since = session.mark()
    session.keys("ctrl+e")
    session.expect("refusal", since, "Key required to encrypt!")
    session.keys("Return")
    session.wait_for(since, "Key: password text", 5)

    # Encrypt and Decrypt: each outcome read out at once, without moving,
    # after a file large enough to move the progress many times.
    session.type(KEY)
    for row, shortcut, appears, goes, outcome in (
            ("Encrypt", "ctrl+e", plain + ".qnm", plain, "Encrypted file: report.txt.qnm"),
            ("Decrypt", "ctrl+d", plain, plain + ".qnm", "Decrypted file: report.txt")):
        since = session.mark()
        session.keys(shortcut)
        deadline = time.monotonic() + 120
        while not os.path.exists(appears) or os.path.exists(goes):
            if time.monotonic() > deadline:
                raise Failure(f"{row} did not end within 120 s")
            time.sleep(0.05)
        session.outcomes.append((row, outcome, seconds_of_day()))
        session.expect(row, since, outcome, OUTCOME_SECONDS + 30)
    session.key_hidden.append(("key box", hidden_from, seconds_of_day()))
    session.keys("ctrl+q")


def main():
    # Ended from outside (a test timeout): the finally below still ends
    # what it started.
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(1))
    root = tempfile.mkdtemp(prefix="orca-hears.")
    session = Session(root)
    folder = os.path.join(root, "files")
    os.makedirs(folder)
    status = 0
    try:
        run(session, folder)
    except Failure as failure:
        print(f"FAIL  {failure}")
        status = 1
    finally:
        session.stop_all()
        if "XDG_RUNTIME_DIR" in session.env:
            stop_speech(session.env)
        if status == 0:
            session.check_log()
        if not os.environ.get("ORCA_HEARS_KEEP"):
            shutil.rmtree(root, ignore_errors=True)
    if session.failures:
        print("failed rows: " + ", ".join(dict.fromkeys(session.failures)))
        status = 1
    return status


if __name__ == "__main__":
    sys.exit(main())
