"""Reading Windows executables and libraries (PE files): their imports, resources and version
tables, through pefile."""
import pefile


def load(path):
    return pefile.PE(str(path))


def bits(image):
    """32 for a PE32 image, 64 for a PE32+ one."""
    return {pefile.OPTIONAL_HEADER_MAGIC_PE: 32,
            pefile.OPTIONAL_HEADER_MAGIC_PE_PLUS: 64}[image.OPTIONAL_HEADER.Magic]


def imports(image):
    """The names of the DLLs in the import directory, in lower case."""
    return [entry.dll.decode("ascii").lower()
            for entry in getattr(image, "DIRECTORY_ENTRY_IMPORT", [])]


def imported_functions(image):
    """The names of the functions imported by name, from every DLL."""
    return {function.name.decode("ascii")
            for entry in getattr(image, "DIRECTORY_ENTRY_IMPORT", [])
            for function in entry.imports if function.name}


def resources(image):
    """{(type, name, language): bytes}; string identifiers as text, numbers as int."""
    def identifier(entry):
        return entry.id if entry.name is None else str(entry.name)

    found = {}
    root = getattr(image, "DIRECTORY_ENTRY_RESOURCE", None)
    for kind in root.entries if root else []:
        for name in kind.directory.entries:
            for language in name.directory.entries:
                data = language.data.struct
                found[identifier(kind), identifier(name), language.id] = \
                    image.get_data(data.OffsetToData, data.Size)
    return found


def version_tables(image):
    """The string tables of the image's one version resource: {table name: {key: value}}."""
    versions = getattr(image, "FileInfo", [])
    assert len(versions) == 1, f"{len(versions)} version resources"
    return {table.LangID.decode(): {key.decode(): value.decode()
                                    for key, value in table.entries.items()}
            for block in versions[0] if block.Key == b"StringFileInfo"
            for table in block.StringTable}
