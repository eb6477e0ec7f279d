#!/usr/bin/env bash
# Checks what can be checked of Kivora.app without a Mac: Info.plist renders
# from its template with the project's version and parses (plutil -lint on a
# Mac, Python's plistlib anywhere); it declares every usage text the code
# needs, the kivora URL scheme, the agent and one-instance keys, and the
# deployment target; the translated usage texts match; the entitlements hold
# what the hardened runtime needs. With a built bundle as argument it checks
# that bundle's Info.plist instead of a rendering.
set -euo pipefail
cd "$(dirname "$0")/.."
exec python3 - "$@" <<'PY'
import pathlib, plistlib, re, shutil, subprocess, sys, tempfile

root = pathlib.Path.cwd()
bundle_dir = root / "Platform/Cocoa/Bundle"
problems = []

def fail(message):
    problems.append(message)

cmake = (root / "CMakeLists.txt").read_text()
version = re.search(r"project\(Kivora VERSION ([0-9.]+)", cmake).group(1)
minimum = re.search(r'set\(CMAKE_OSX_DEPLOYMENT_TARGET "([0-9.]+)"', cmake).group(1)

if len(sys.argv) > 1:
    plist_path = pathlib.Path(sys.argv[1]) / "Contents/Info.plist"
    text = plist_path.read_bytes()
else:
    template = (bundle_dir / "Info.plist.in").read_text()
    rendered = template.replace("@PROJECT_VERSION@", version).replace("@KIVORA_MACOS_MINIMUM@", minimum)
    left = re.findall(r"@[A-Z_]+@", rendered)
    if left:
        fail(f"Info.plist.in has variables CMake does not set: {', '.join(sorted(set(left)))}")
    text = rendered.encode()
    plist_path = pathlib.Path(tempfile.mkdtemp()) / "Info.plist"
    plist_path.write_bytes(text)

# GNUstep installs a plutil of its own; only the Mac's is the reference.
if sys.platform == "darwin" and shutil.which("plutil"):
    lint = subprocess.run(["plutil", "-lint", str(plist_path)], capture_output=True, text=True)
    if lint.returncode != 0:
        fail(f"plutil -lint: {lint.stdout.strip()} {lint.stderr.strip()}")
try:
    info = plistlib.loads(text)
except Exception as error:  # noqa: BLE001 - any parse failure is the finding
    print(f"macos-bundle-check: Info.plist does not parse: {error}", file=sys.stderr)
    sys.exit(1)

def expect(key, value):
    if info.get(key) != value:
        fail(f"{key} is {info.get(key)!r}, expected {value!r}")

expect("CFBundleIdentifier", "com.kivora.app")
expect("CFBundleExecutable", "Kivora")
expect("CFBundlePackageType", "APPL")
expect("CFBundleShortVersionString", version)
expect("CFBundleVersion", version)
expect("LSMinimumSystemVersion", minimum)
expect("LSUIElement", True)
expect("LSMultipleInstancesProhibited", True)

schemes = [scheme for entry in info.get("CFBundleURLTypes", []) for scheme in entry.get("CFBundleURLSchemes", [])]
if "kivora" not in schemes:
    fail("the kivora URL scheme is not declared (CFBundleURLTypes)")

# Each usage text the code needs, and what in the code needs it. Without the
# text macOS refuses the access outright (or, for Apple events, the app is
# killed the first time it sends one).
def code_has(pattern, *folders):
    for folder in folders:
        for path in (root / folder).rglob("*"):
            if path.suffix in (".cpp", ".mm", ".h") and re.search(pattern, path.read_text(errors="replace")):
                return str(path.relative_to(root))
    return None

usage = [
    ("NSLocationWhenInUseUsageDescription", r"requestWhenInUseAuthorization", ["Platform/Cocoa"]),
    ("NSLocationUsageDescription", r'"NSLocationUsageDescription"', ["Sources"]),
    ("NSAppleEventsUsageDescription", r"AEDeterminePermissionToAutomateTarget|Program::osascript", ["Platform/Cocoa", "Sources"]),
    ("NSDesktopFolderUsageDescription", r'"/Desktop"', ["Sources"]),
    ("NSDownloadsFolderUsageDescription", r"downloadsDirectory\(\)", ["Sources"]),
]
translations = {}
for language in ("de", "en"):
    strings = (bundle_dir / f"{language}.lproj/InfoPlist.strings").read_text(encoding="utf-8")
    translations[language] = dict(re.findall(r'^"([A-Za-z]+)"\s*=\s*"((?:[^"\\]|\\.)*)";\s*$', strings, re.M))
for key, pattern, folders in usage:
    user = code_has(pattern, *folders)
    if not user:
        continue
    if not isinstance(info.get(key), str) or not info[key].strip():
        fail(f"{key} is missing, but {user} needs it")
    for language, table in translations.items():
        if not table.get(key, "").strip():
            fail(f"{language}.lproj/InfoPlist.strings has no {key}")
    if translations["en"].get(key) and info.get(key) != translations["en"][key]:
        fail(f"{key} differs between Info.plist and en.lproj/InfoPlist.strings")

entitlements = plistlib.loads((bundle_dir / "Kivora.entitlements").read_bytes())
for key in ("com.apple.security.automation.apple-events", "com.apple.security.personal-information.location"):
    if entitlements.get(key) is not True:
        fail(f"the entitlements lack {key}")
if entitlements.get("com.apple.security.app-sandbox"):
    fail("the app must not be sandboxed: it runs the system's tools and writes ~/Library/LaunchAgents")

if problems:
    for problem in problems:
        print(f"macos-bundle-check: {problem}", file=sys.stderr)
    sys.exit(1)
print(f"macos-bundle-check: Info.plist {version} (macOS {minimum}+) and the entitlements are complete")
PY
