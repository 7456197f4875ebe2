#!/usr/bin/env python3
"""Writes FbRegistry.h: the Meta extensions' values, structure layouts and function types as the
Khronos OpenXR registry (xr.xml) defines them, for the tests to hold our hand-written declarations
against. Only the items the given headers name are written, so the tests compile against them.

    write_fb_registry.py XR_XML OUT_HEADER DECLARING_HEADER...
"""
import re
import sys
import xml.etree.ElementTree as ET

EXTENSIONS = [
    "XR_EXT_uuid",
    "XR_FB_passthrough",
    "XR_FB_hand_tracking_aim",
    "XR_FB_spatial_entity",
    "XR_FB_spatial_entity_query",
    "XR_FB_spatial_entity_storage",
    "XR_FB_spatial_entity_container",
    "XR_FB_scene",
]


def enum_value(enum, extension_number):
    if "value" in enum.attrib:
        return int(enum.attrib["value"], 0)
    if "bitpos" in enum.attrib:
        return 1 << int(enum.attrib["bitpos"])
    number = int(enum.attrib.get("extnumber", extension_number))
    value = 1000000000 + (number - 1) * 1000 + int(enum.attrib["offset"])
    return -value if enum.attrib.get("dir") == "-" else value


def declaration(element, constants, qualify):
    """The C declaration of a member or parameter, array sizes as the registry's numbers."""
    parts = []
    if element.text:
        parts.append(element.text)
    for child in element:
        if child.tag == "comment":
            pass
        elif child.tag == "enum":
            parts.append(str(constants[child.text]))
        elif child.tag == "type" and qualify:
            parts.append("::" + child.text)
        else:
            parts.append(child.text or "")
        if child.tail:
            parts.append(child.tail)
    text = " ".join("".join(parts).split())
    return re.sub(r"\[(\w+)\]", lambda m: "[" + str(constants.get(m.group(1), m.group(1))) + "]", text)


def main(xml_path, out_path, headers):
    declared = set()
    for header in headers:
        declared |= set(re.findall(r"\b[A-Za-z_][A-Za-z0-9_]*\b", open(header).read()))
    root = ET.parse(xml_path).getroot()
    constants = {e.attrib["name"]: e.attrib["value"] for e in root.iter("enum")
                 if "value" in e.attrib and e.attrib["value"].lstrip("-").isdigit()}
    types = {}
    for t in root.find("types"):
        name = t.attrib.get("name") or (t.find("name").text if t.find("name") is not None else None)
        if name:
            types[name] = t
    enum_blocks = {e.attrib["name"]: e for e in root.findall("enums")}
    commands = {}
    for command in root.iter("command"):
        proto = command.find("proto")
        if proto is not None:
            commands[proto.find("name").text] = command

    values, structs, functions = [], [], []
    for extension in root.find("extensions"):
        if extension.attrib["name"] not in EXTENSIONS:
            continue
        number = int(extension.attrib["number"])
        for require in extension.findall("require"):
            for item in require:
                name = item.attrib.get("name")
                is_enum_type = item.tag == "type" and name in enum_blocks
                if name is None or (name not in declared and "PFN_" + name not in declared and not is_enum_type):
                    continue
                if item.tag == "enum" and ("extends" in item.attrib or "bitpos" in item.attrib) \
                        and "alias" not in item.attrib:
                    values.append((name, enum_value(item, number)))
                elif item.tag == "type":
                    definition = types.get(name)
                    if definition is None:
                        continue
                    category = definition.attrib.get("category")
                    if category == "struct":
                        target = types[definition.attrib["alias"]] if "alias" in definition.attrib else definition
                        structs.append((name, target))
                    elif category in ("enum", "bitmask") and name in enum_blocks:
                        for e in enum_blocks[name].findall("enum"):
                            if e.attrib.get("name") in declared and "alias" not in e.attrib:
                                values.append((e.attrib["name"], enum_value(e, number)))
                    elif category == "bitmask":
                        bits = definition.attrib.get("bitvalues") or definition.attrib.get("requires")
                        for e in enum_blocks.get(bits, []):
                            if e.attrib.get("name") in declared:
                                values.append((e.attrib["name"], enum_value(e, number)))
                elif item.tag == "command" and name in commands:
                    functions.append((name, commands[name]))

    seen = set()
    lines = [
        "#pragma once",
        "",
        "// Written by write_fb_registry.py from the Khronos OpenXR registry (xr.xml); do not edit.",
        "// The Meta extensions' values, structure layouts and function types as the registry defines",
        "// them, for the tests to hold the application's own declarations against.",
        "",
        "#include <cstdint>",
        "",
        '#include "platform/openxr_fb/OpenXrFbExtensions.h"',
        "",
        "namespace registry {",
        "",
    ]
    for name, value in values:
        if name not in seen:
            seen.add(name)
            lines.append(f"constexpr std::int64_t {name} = {value};")
    lines.append("")
    for name, definition in structs:
        if name in seen:
            continue
        seen.add(name)
        lines.append(f"struct {name} {{")
        for member in definition.findall("member"):
            lines.append(f"    {declaration(member, constants, False)};")
        lines.append("};")
    lines.append("")
    for name, command in functions:
        params = ", ".join(declaration(p, constants, True) for p in command.findall("param"))
        lines.append(f"using PFN_{name} = ::XrResult(XRAPI_PTR*)({params});")
    lines += ["", "}  // namespace registry", "",
              "// Every item above, for a check of ours against it: VALUE(name), STRUCT(name),",
              "// MEMBER(struct, member), FUNCTION(name).",
              "#define ROOMEVAC_FB_REGISTRY_ITEMS(VALUE, STRUCT, MEMBER, FUNCTION) \\"]
    items = [f"    VALUE({name})" for name, _ in dict(values).items()]
    done = set()
    for name, definition in structs:
        if name in done:
            continue
        done.add(name)
        items.append(f"    STRUCT({name})")
        for member in definition.findall("member"):
            items.append(f"    MEMBER({name}, {member.find('name').text})")
    items += [f"    FUNCTION({name})" for name, _ in functions]
    lines.append(" \\\n".join(items))
    lines.append("")
    open(out_path, "w").write("\n".join(lines))
    print(f"{out_path}: {len(dict(values))} values, {len(done)} structures, {len(functions)} functions")


if __name__ == "__main__":
    if len(sys.argv) < 4:
        sys.exit(__doc__)
    main(sys.argv[1], sys.argv[2], sys.argv[3:])
