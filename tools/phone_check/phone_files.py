#!/usr/bin/env python3
"""Checks the files of the phone builds that a machine without the NDK, the Android SDK or
Xcode can still read, for the faults that would otherwise show only on the builder's machine
or on a device:

- CMake: one minimum for the project and the Android build, met by the CMake that Gradle
  pins, and no command or expression newer than that minimum in any CMake file;
- Android: the manifest and every resource file well-formed, every resource they name
  present, the launcher activity exported and found as a Java class, the Gradle file's
  versions in order, and the JNI names and signatures the C++ looks up present in the Java;
- iOS: Info.plist readable, with the bundle identifier the CMake build sets and a launch
  screen (without one an iPhone shows the game in a small letterboxed compatibility mode).

    phone_files.py [ROOT]     check the repository at ROOT (default: this one)
    phone_files.py --self-test
                              copies the repository's phone files, breaks them one way at a
                              time and checks that each break is reported
"""
import pathlib
import plistlib
import re
import shutil
import sys
import tempfile
import xml.etree.ElementTree as ET

ANDROID = "{http://schemas.android.com/apk/res/android}"
APP = pathlib.Path("app/android/app")
GRADLE = APP / "build.gradle"
JNI_CMAKE = APP / "jni/CMakeLists.txt"
MANIFEST = APP / "src/main/AndroidManifest.xml"
RES = APP / "src/main/res"
JAVA = APP / "src/main/java"
PLIST = pathlib.Path("app/ios/Info.plist")
ABIS = {"armeabi-v7a", "arm64-v8a", "x86", "x86_64"}
# Sources placed beside the Android build's CMake file by the builder (SDL and its companions,
# the JSON library): not the project's, and absent here.
VENDORED = {"SDL", "SDL_ttf", "SDL_image", "SDL_mixer", "json"}

# CMake commands, arguments and expressions with the release that brought them: a file that
# uses one needs that CMake, whatever its minimum says.
NEWER_CMAKE = [
    ("3.23", r"\bFILE_SET\b", "target_sources(FILE_SET)"),
    ("3.24", r"\$<LINK_(LIBRARY|GROUP):", "$<LINK_LIBRARY>/$<LINK_GROUP>"),
    ("3.24", r"\$<PATH:", "$<PATH:...>"),
    ("3.24", r"\bfind_package\s*\([^)]*\bGLOBAL\b", "find_package(... GLOBAL)"),
    ("3.24", r"\bCMAKE_PROJECT_TOP_LEVEL_INCLUDES\b", "CMAKE_PROJECT_TOP_LEVEL_INCLUDES"),
    ("3.24", r"\bCOMPILE_WARNING_AS_ERROR\b", "COMPILE_WARNING_AS_ERROR"),
    ("3.24", r"\b(OVERRIDE_FIND_PACKAGE|FIND_PACKAGE_ARGS)\b", "FetchContent's find_package integration"),
    ("3.25", r"^\s*(end)?block\s*\(", "block()"),
    ("3.25", r"\breturn\s*\([^)]*\bPROPAGATE\b", "return(PROPAGATE)"),
    ("3.25", r"\badd_subdirectory\s*\([^)]*\bSYSTEM\b", "add_subdirectory(... SYSTEM)"),
    ("3.25", r"\bSOURCE_FROM_(CONTENT|VAR|FILE)\b", "try_compile(SOURCE_FROM_...)"),
    ("3.26", r"\bcopy_directory_if_different\b", "cmake -E copy_directory_if_different"),
    ("3.26", r"-E\s+copy\s+-t\b", "cmake -E copy -t"),
    ("3.27", r"\$<LIST:", "$<LIST:...>"),
    ("3.28", r"\bCXX_MODULES\b", "C++ module file sets"),
    ("3.29", r"\bLINKER_TYPE\b", "LINKER_TYPE"),
    ("3.30", r"\$<QUOTE>", "$<QUOTE>"),
    ("3.31", r"\bcmake_pkg_config\s*\(", "cmake_pkg_config()"),
]
JAVA_PRIMITIVES = {"void": "V", "boolean": "Z", "byte": "B", "char": "C", "short": "S",
                   "int": "I", "long": "J", "float": "F", "double": "D"}


def version(text):
    return tuple(int(p) for p in text.split("."))


def without_comments(line):
    """A CMake line without its comment (a '#' outside a quoted argument)."""
    quoted = False
    for i, c in enumerate(line):
        if c == '"' and (i == 0 or line[i - 1] != "\\"):
            quoted = not quoted
        elif c == "#" and not quoted:
            return line[:i]
    return line


def cmake_files(root):
    for path in sorted(root.rglob("*")):
        rel = path.relative_to(root)
        if any(p.startswith(".") or p.startswith("build") for p in rel.parts):
            continue
        if rel.parts[:4] == JNI_CMAKE.parts[:4] and len(rel.parts) > 4 and rel.parts[4] in VENDORED:
            continue
        if path.is_file() and (path.name == "CMakeLists.txt" or path.suffix == ".cmake"):
            yield rel


def minimum_of(text):
    m = re.search(r"cmake_minimum_required\s*\(\s*VERSION\s+([0-9]+(?:\.[0-9]+)*)", text)
    return m.group(1) if m else None


def check_cmake(root, errors):
    gradle = (root / GRADLE).read_text(encoding="utf-8")
    pin = re.search(r"cmake\s*\{[^{}]*\bversion\s+['\"]([0-9.]+)['\"]", gradle)
    if not pin:
        errors.append(f"{GRADLE}: no CMake version pinned in externalNativeBuild")
        return
    pin = pin.group(1)
    project_min = minimum_of((root / "CMakeLists.txt").read_text(encoding="utf-8"))
    android_min = minimum_of((root / JNI_CMAKE).read_text(encoding="utf-8"))
    if project_min != android_min:
        errors.append(f"two CMake minimums: CMakeLists.txt {project_min}, {JNI_CMAKE} {android_min}"
                      " (one minimum for both)")
    for rel in cmake_files(root):
        text = (root / rel).read_text(encoding="utf-8")
        needed = minimum_of(text)
        if needed and version(needed) > version(pin):
            errors.append(f"{rel}: needs CMake {needed}, and {GRADLE} pins CMake {pin}")
        if not project_min:
            continue
        for number, line in enumerate(text.splitlines(), 1):
            code = without_comments(line)
            for since, pattern, name in NEWER_CMAKE:
                if version(since) > version(project_min) and re.search(pattern, code):
                    errors.append(f"{rel}:{number}: {name} needs CMake {since}, newer than the "
                                  f"minimum {project_min}")


def parse_xml(root, rel, errors):
    try:
        return ET.parse(root / rel).getroot()
    except ET.ParseError as e:
        errors.append(f"{rel}: not well-formed XML: {e}")
        return None


def java_classes(root):
    """Every Java class of the app: its JNI name ('com/kq/x/Name') -> (path, source)."""
    out = {}
    for path in sorted((root / JAVA).rglob("*.java")):
        out[str(path.relative_to(root / JAVA).with_suffix("")).replace("\\", "/")] = (
            path.relative_to(root), path.read_text(encoding="utf-8"))
    return out


def signature_of(java_type, package, imports):
    java_type = java_type.strip()
    dims = java_type.count("[]")
    base = java_type.replace("[]", "").strip()
    if base in JAVA_PRIMITIVES:
        code = JAVA_PRIMITIVES[base]
    elif "." in base:
        code = "L" + base.replace(".", "/") + ";"
    elif base in imports:
        code = "L" + imports[base].replace(".", "/") + ";"
    elif base in ("String", "Object", "Class", "Runnable"):
        code = "Ljava/lang/" + base + ";"
    else:
        code = "L" + package.replace(".", "/") + "/" + base + ";"
    return "[" * dims + code


def java_members(source):
    """The fields and methods of a Java source: (static, name) -> set of JNI signatures, and
    the names of its native methods."""
    package = re.search(r"^\s*package\s+([\w.]+)\s*;", source, re.M)
    package = package.group(1) if package else ""
    imports = {m.group(2): m.group(1) for m in re.finditer(r"^\s*import\s+(([\w.]+\.)?(\w+))\s*;", source, re.M)}
    imports = {m.rsplit(".", 1)[-1]: m for m in imports.values()}
    members = {}
    natives = set()
    decl = re.compile(r"^\s*((?:(?:public|private|protected|static|final|native|synchronized)\s+)*)"
                      r"([\w.]+(?:\s*\[\])*)\s+(\w+)\s*(\(([^)]*)\)|=|;)", re.M)
    for m in decl.finditer(source):
        modifiers, jtype, name, rest, params = m.group(1).split(), m.group(2), m.group(3), m.group(4), m.group(5)
        if jtype in ("return", "new", "else", "package", "import", "throw"):
            continue
        static = "static" in modifiers
        if rest.startswith("("):
            args = ""
            for p in filter(None, (p.strip() for p in params.split(","))):
                p = re.sub(r"^final\s+", "", p)
                args += signature_of(p.rsplit(None, 1)[0], package, imports)
            sig = "(" + args + ")" + signature_of(jtype, package, imports)
            if "native" in modifiers:
                natives.add(name)
        else:
            sig = signature_of(jtype, package, imports)
        members.setdefault((static, name), set()).add(sig)
    return package, members, natives


def cpp_sources(root):
    for folder in ("platform", "backends/sdl2", "app"):
        for path in sorted((root / folder).rglob("*.cpp")) if (root / folder).is_dir() else []:
            yield path.relative_to(root), path.read_text(encoding="utf-8")


def check_jni(root, errors):
    classes = java_classes(root)
    all_members = {}
    all_natives = {}
    for jni_name, (rel, source) in classes.items():
        package, members, natives = java_members(source)
        expected_package = jni_name.rsplit("/", 1)[0].replace("/", ".")
        if package != expected_package:
            errors.append(f"{rel}: package {package or '(none)'}, but the file lies in {expected_package}")
        for key, sigs in members.items():
            all_members.setdefault(key, set()).update(sigs)
        for n in natives:
            all_natives["Java_" + jni_name.replace("_", "_1").replace("/", "_") + "_" + n.replace("_", "_1")] = (rel, n)
    exports = {}
    lookups = re.compile(r"Get(Static)?(Method|Field)ID\s*\(\s*[^,]+,\s*\"(\w+)\"\s*,\s*\"([^\"]+)\"\s*\)")
    for rel, source in cpp_sources(root):
        for m in lookups.finditer(source):
            static, kind, name, sig = bool(m.group(1)), m.group(2), m.group(3), m.group(4)
            found = all_members.get((static, name), set())
            if sig not in found:
                what = ("static " if static else "") + kind.lower()
                have = ", ".join(sorted(found)) or "nothing of that name"
                errors.append(f"{rel}: looks up the {what} {name} {sig}; the Java has {have}")
        for m in re.finditer(r"\"((?:com|org)/[\w/]+)\"", source):
            if m.group(1) not in classes and not m.group(1).startswith("org/libsdl/"):
                errors.append(f"{rel}: names the Java class {m.group(1)}, which the app does not have")
        for m in re.finditer(r"\b(Java_\w+)\s*\(", source):
            exports[m.group(1)] = rel
    for export, rel in exports.items():
        if export not in all_natives:
            errors.append(f"{rel}: {export} matches no native method of the Java classes")
    for export, (rel, name) in all_natives.items():
        if export not in exports:
            errors.append(f"{rel}: the native method {name} has no {export} in the C++")


def resources(root):
    """The resources the app's res/ folder defines: (type, name) pairs."""
    have = set()
    res = root / RES
    for path in res.rglob("*"):
        if not path.is_file():
            continue
        folder = path.parent.name.split("-")[0]
        if folder == "values":
            tree = ET.parse(path).getroot()
            for item in tree:
                name = item.get("name")
                if name:
                    kind = item.tag if item.tag != "item" else item.get("type", "item")
                    have.add((({"string-array": "array", "integer-array": "array"}).get(kind, kind), name))
        else:
            have.add((folder, path.name.split(".")[0]))
    return have


def drawn_at_build(root, name):
    """Pictures the art step draws into the app's resources at build time."""
    for path in list((root / "tools/art").glob("*")) + list((root / "assets/art").glob("*")):
        if path.is_file() and name in path.read_text(encoding="utf-8", errors="replace"):
            return True
    return False


def check_android(root, errors):
    xml_files = [MANIFEST] + sorted(p.relative_to(root) for p in (root / RES).rglob("*.xml"))
    trees = {rel: parse_xml(root, rel, errors) for rel in xml_files}
    manifest = trees[MANIFEST]
    if any(t is None for t in trees.values()):
        return
    have = resources(root)
    for rel, tree in trees.items():
        for element in tree.iter():
            for value in element.attrib.values():
                m = re.fullmatch(r"@(\w+)/(\w+)", value)
                if not m or (m.group(1), m.group(2)) in have:
                    continue
                if m.group(1) in ("mipmap", "drawable") and drawn_at_build(root, m.group(2)):
                    continue
                errors.append(f"{rel}: {value} names no resource of {RES}")

    gradle = (root / GRADLE).read_text(encoding="utf-8")

    def setting(name):
        m = re.search(r"\b" + name + r"\s*[=(]?\s*['\"]?([\w.]+)['\"]?", gradle)
        return m.group(1) if m else None

    namespace = setting("namespace")
    sdk = {k: setting(k) for k in ("minSdk", "targetSdk", "compileSdk")}
    for k, v in sdk.items():
        if not v or not v.isdigit():
            errors.append(f"{GRADLE}: {k} is not set to a number")
    if all(v and v.isdigit() for v in sdk.values()):
        if not int(sdk["minSdk"]) <= int(sdk["targetSdk"]) <= int(sdk["compileSdk"]):
            errors.append(f"{GRADLE}: minSdk {sdk['minSdk']} <= targetSdk {sdk['targetSdk']} <= "
                          f"compileSdk {sdk['compileSdk']} does not hold")
    ndk = setting("ndkVersion")
    if not ndk or not re.fullmatch(r"\d+\.\d+\.\d+", ndk):
        errors.append(f"{GRADLE}: ndkVersion {ndk} is not a full NDK version (major.minor.build)")
    abis = re.search(r"abiFilters\s+([^\n]+)", gradle)
    for abi in re.findall(r"['\"]([^'\"]+)['\"]", abis.group(1) if abis else ""):
        if abi not in ABIS:
            errors.append(f"{GRADLE}: abiFilters names {abi}, which is no Android ABI")

    application = manifest.find("application")
    activities = application.findall("activity") if application is not None else []
    classes = java_classes(root)
    launcher = False
    for activity in activities:
        name = activity.get(ANDROID + "name", "")
        full = (namespace or "") + name if name.startswith(".") else name
        if full.replace(".", "/") not in classes:
            errors.append(f"{MANIFEST}: the activity {full} is no Java class of {JAVA}")
        for f in activity.findall("intent-filter"):
            actions = {a.get(ANDROID + "name") for a in f.findall("action")}
            categories = {c.get(ANDROID + "name") for c in f.findall("category")}
            if "android.intent.action.MAIN" in actions and "android.intent.category.LAUNCHER" in categories:
                launcher = True
                # Android 12 refuses to install an app whose activity with an intent filter does
                # not say whether it is exported.
                if activity.get(ANDROID + "exported") != "true":
                    errors.append(f"{MANIFEST}: the launcher activity {full} is not android:exported=\"true\"")
    if not launcher:
        errors.append(f"{MANIFEST}: no activity is started by the launcher (MAIN and LAUNCHER)")
    if namespace and not any(k.startswith(namespace.replace(".", "/") + "/") for k in classes):
        errors.append(f"{GRADLE}: namespace {namespace} holds none of the app's Java classes")

    # SDL's activity loads the libraries its getLibraries() names; "main" is the game.
    for rel, source in classes.values():
        libs = re.search(r"getLibraries\s*\(\s*\)\s*\{[^}]*\{([^}]*)\}", source)
        if libs and '"main"' in libs.group(1):
            app_cmake = (root / "app/CMakeLists.txt").read_text(encoding="utf-8")
            if not re.search(r"add_library\s*\(\s*main\s+SHARED", app_cmake):
                errors.append(f"{rel}: loads the library main, which app/CMakeLists.txt does not make")
    check_jni(root, errors)


def check_ios(root, errors):
    try:
        plist = plistlib.loads((root / PLIST).read_bytes())
    except Exception as e:  # plistlib raises several kinds for a broken file
        errors.append(f"{PLIST}: not a readable property list: {e}")
        return
    app_cmake = (root / "app/CMakeLists.txt").read_text(encoding="utf-8")
    bundle = re.search(r"XCODE_ATTRIBUTE_PRODUCT_BUNDLE_IDENTIFIER\s+\"([^\"]+)\"", app_cmake)
    ident = plist.get("CFBundleIdentifier", "")
    if not ident:
        errors.append(f"{PLIST}: no CFBundleIdentifier")
    elif bundle and "$" not in ident and ident != bundle.group(1):
        errors.append(f"{PLIST}: bundle identifier {ident}, but app/CMakeLists.txt sets {bundle.group(1)}")
    if not plist.get("CFBundleExecutable"):
        errors.append(f"{PLIST}: no CFBundleExecutable")
    if "UILaunchScreen" not in plist and "UILaunchStoryboardName" not in plist:
        errors.append(f"{PLIST}: no launch screen (UILaunchScreen): the game would be shown "
                      "letterboxed in a compatibility mode")
    if "UIInterfaceOrientationPortrait" not in plist.get("UISupportedInterfaceOrientations", []):
        errors.append(f"{PLIST}: portrait is not among UISupportedInterfaceOrientations")


def check(root):
    errors = []
    check_cmake(root, errors)
    check_android(root, errors)
    check_ios(root, errors)
    return errors


# Each break of the self-test: the file, a pattern and its replacement, and a piece of the
# report it must cause.
BREAKS = [
    (GRADLE, r"(cmake\s*\{[^{}]*\bversion\s+['\"])[0-9.]+", r"\g<1>3.18.1", "pins CMake 3.18.1"),
    (pathlib.Path("CMakeLists.txt"), r"cmake_minimum_required\(VERSION [0-9.]+",
     "cmake_minimum_required(VERSION 3.21", "two CMake minimums"),
    (pathlib.Path("CMakeLists.txt"), r"\Z", "\nblock()\nendblock()\n", "block() needs CMake 3.25"),
    (pathlib.Path("CMakeLists.txt"), r"\Z", "\n# block() in a comment is no use of it\n", None),
    (MANIFEST, r"<application\b", "<application<", "not well-formed"),
    (MANIFEST, r"android:exported=\"true\"", "", "not android:exported"),
    (MANIFEST, r"@string/app_name", "@string/app_nam", "@string/app_nam names no resource"),
    (MANIFEST, r"android.intent.category.LAUNCHER", "android.intent.category.DEFAULT", "no activity is started"),
    (GRADLE, r"targetSdk\s+\d+", "targetSdk 99", "does not hold"),
    (GRADLE, r"'arm64-v8a'", "'arm64'", "abiFilters names arm64"),
    (APP / "src/main/java/com/kq/brightvale/BrightvaleActivity.java", r"void showVideoAD\(\)",
     "void showVideoAd()", "looks up the static method showVideoAD ()V"),
    (APP / "src/main/java/com/kq/brightvale/BrightvaleActivity.java", r"BrightvaleActivity _instance",
     "Object _instance", "static field _instance"),
    (APP / "src/main/java/com/kq/brightvale/BrightvaleActivity.java", r"native void nativeVideoEnded",
     "native void nativeVideoDone", "nativeVideoDone has no"),
    (PLIST, r"<string>com\.kq\.brightvale</string>", "<string>com.kq.other</string>", "bundle identifier com.kq.other"),
    (PLIST, r"<key>UILaunchScreen</key>\s*<dict/>", "", "no launch screen"),
    (PLIST, r"</plist>", "", "not a readable property list"),
]


def skipped(folder, names):
    """What the self-test's copy leaves out: build folders, hidden files, vendored sources."""
    return [n for n in names if n.startswith(".") or n in VENDORED
            or (n.startswith("build") and (pathlib.Path(folder) / n).is_dir())]


def self_test(repo):
    failures = []
    with tempfile.TemporaryDirectory() as tmp:
        clean = pathlib.Path(tmp) / "clean"
        for rel in ["CMakeLists.txt", "app", "platform", "backends/sdl2", "tools/art", "assets/art"]:
            src = repo / rel
            dst = clean / rel
            if src.is_dir():
                shutil.copytree(src, dst, ignore=skipped)
            else:
                dst.parent.mkdir(parents=True, exist_ok=True)
                shutil.copy(src, dst)
        errors = check(clean)
        if errors:
            failures.append("the unbroken copy is reported: " + "; ".join(errors))
        for rel, pattern, replacement, expected in BREAKS:
            broken = pathlib.Path(tmp) / "broken"
            shutil.rmtree(broken, ignore_errors=True)
            shutil.copytree(clean, broken)
            text = (broken / rel).read_text(encoding="utf-8")
            changed, n = re.subn(pattern, replacement, text, count=1)
            if n == 0:
                failures.append(f"break of {rel}: the pattern {pattern} is not in the file")
                continue
            (broken / rel).write_text(changed, encoding="utf-8")
            errors = check(broken)
            if expected is None and errors:
                failures.append(f"break of {rel} ({pattern}) should pass but gives: " + "; ".join(errors))
            elif expected is not None and not any(expected in e for e in errors):
                failures.append(f"break of {rel} ({pattern}) is not reported as \"{expected}\"; "
                                "got: " + ("; ".join(errors) or "nothing"))
    for f in failures:
        print("self-test: " + f, file=sys.stderr)
    if not failures:
        print(f"  ok the file checks report each of {len(BREAKS)} breaks of a copy")
    return not failures


def main():
    repo = pathlib.Path(__file__).resolve().parents[2]
    if sys.argv[1:] == ["--self-test"]:
        return 0 if self_test(repo) else 1
    root = pathlib.Path(sys.argv[1]) if len(sys.argv) > 1 else repo
    errors = check(root)
    for e in errors:
        print(e, file=sys.stderr)
    if not errors:
        print("  ok CMake versions, Android manifest, resources, Gradle settings and JNI names, iOS Info.plist")
    return 1 if errors else 0


if __name__ == "__main__":
    sys.exit(main())
