// The small GObjects of the embedding: the project, the messenger handle and
// the plug-in registrar.
#include <dlfcn.h>
#include <elf.h>

#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "embed_internal.h"
#include "ui/embed/bl_embed.h"
#include "ui/embed/plugin_registrar.h"

// ---- BlProject

struct _BlProject {
  GObject parent_instance;
  // Owned and NULL-terminated; with no arguments set it is an empty array, not NULL.
  GStrv arguments;
  gchar* logic_path;  // as set; NULL for the default
};

G_DEFINE_TYPE(BlProject, bl_project, G_TYPE_OBJECT)

static void bl_project_finalize(GObject* object) {
  BlProject* self = BL_PROJECT(object);
  g_strfreev(self->arguments);
  g_free(self->logic_path);
  // Chains up last, because the parent's finalize ends the object and the fields must be freed
  // before that.
  G_OBJECT_CLASS(bl_project_parent_class)->finalize(object);
}

static void bl_project_class_init(BlProjectClass* klass) { G_OBJECT_CLASS(klass)->finalize = bl_project_finalize; }

static void bl_project_init(BlProject* self) {
  self->arguments = g_new0(gchar*, 1);
  self->logic_path = nullptr;
}

BlProject* bl_project_new(void) { return BL_PROJECT(g_object_new(BL_TYPE_PROJECT, nullptr)); }

void bl_project_set_entrypoint_arguments(BlProject* project, char** arguments) {
  g_return_if_fail(BL_IS_PROJECT(project));
  g_strfreev(project->arguments);
  project->arguments = arguments ? g_strdupv(arguments) : g_new0(gchar*, 1);
}

// The array still belongs to the project: the caller must not free it, and it is gone after the
// next bl_project_set_entrypoint_arguments or the last unref.
char** bl_project_get_entrypoint_arguments(BlProject* project) {
  g_return_val_if_fail(BL_IS_PROJECT(project), nullptr);
  return project->arguments;
}

void bl_project_set_logic_library_path(BlProject* project, const gchar* path) {
  g_return_if_fail(BL_IS_PROJECT(project));
  g_free(project->logic_path);
  // g_strdup passes NULL through, so setting NULL brings the default path back.
  project->logic_path = g_strdup(path);
}

// Returns a new string that the caller frees. An absolute path comes back as set; a relative one
// is joined to the directory of the running executable, so with the executable at /opt/app/demo
// the default becomes /opt/app/lib/libapplogic.so. The current directory stands in only when the
// link cannot be read.
gchar* bl_project_get_logic_library_path(BlProject* project) {
  g_return_val_if_fail(BL_IS_PROJECT(project), nullptr);
  const gchar* path = project->logic_path ? project->logic_path : "lib/libapplogic.so";
  if (g_path_is_absolute(path)) return g_strdup(path);
  g_autofree gchar* exe = g_file_read_link("/proc/self/exe", nullptr);
  g_autofree gchar* dir = exe ? g_path_get_dirname(exe) : g_get_current_dir();
  return g_build_filename(dir, path, nullptr);
}

namespace ui {

// Finds the dynamic table through the program headers, then its string table, and copies out each
// DT_NEEDED name in table order. The result does not point into data, so the caller may unmap the
// file afterwards.
std::vector<std::string> neededLibraries(const guint8* data, gsize size) {
  std::vector<std::string> out;
  // The size is tested first, so an empty or short buffer is turned away before a byte of it is
  // read.
  if (size < sizeof(Elf64_Ehdr) || std::memcmp(data, ELFMAG, SELFMAG) != 0 || data[EI_CLASS] != ELFCLASS64) return out;
  const auto* eh = reinterpret_cast<const Elf64_Ehdr*>(data);
  // The offset is compared before the subtraction, which would otherwise wrap. With 1000 bytes and
  // the table at 64, 936 / 56 leaves room for 16 headers, so an e_phnum of 17 is refused.
  if (eh->e_phentsize != sizeof(Elf64_Phdr) || eh->e_phoff > size ||
      (size - eh->e_phoff) / sizeof(Elf64_Phdr) < eh->e_phnum)
    return out;
  const auto* ph = reinterpret_cast<const Elf64_Phdr*>(data + eh->e_phoff);
  // DT_STRTAB holds a virtual address, while data is laid out by file offset. A segment with
  // p_vaddr 0x1000 and p_offset 0x800 turns address 0x1010 into offset 0x810. Addresses beyond
  // p_filesz have no bytes in the file and give nothing.
  auto fileOffset = [&](Elf64_Addr addr) -> std::optional<gsize> {
    for (int i = 0; i < eh->e_phnum; ++i) {
      if (ph[i].p_type == PT_LOAD && addr >= ph[i].p_vaddr && addr - ph[i].p_vaddr < ph[i].p_filesz)
        return ph[i].p_offset + (addr - ph[i].p_vaddr);
    }
    return std::nullopt;
  };
  for (int i = 0; i < eh->e_phnum; ++i) {
    if (ph[i].p_type != PT_DYNAMIC || ph[i].p_offset > size || size - ph[i].p_offset < ph[i].p_filesz) continue;
    const auto* dyn = reinterpret_cast<const Elf64_Dyn*>(data + ph[i].p_offset);
    const gsize n = ph[i].p_filesz / sizeof(Elf64_Dyn);
    std::optional<gsize> strtab;
    gsize strsz = 0;
    // This pass only locates the string table: DT_NEEDED entries may stand before DT_STRTAB and
    // DT_STRSZ, so names have to wait for the second pass.
    for (gsize k = 0; k < n && dyn[k].d_tag != DT_NULL; ++k) {
      if (dyn[k].d_tag == DT_STRTAB) strtab = fileOffset(dyn[k].d_un.d_ptr);
      if (dyn[k].d_tag == DT_STRSZ) strsz = dyn[k].d_un.d_val;
    }
    // When DT_STRSZ is absent strsz stays 0, and the second pass then skips every name.
    if (!strtab || *strtab > size || size - *strtab < strsz) return out;
    for (gsize k = 0; k < n && dyn[k].d_tag != DT_NULL; ++k) {
      if (dyn[k].d_tag != DT_NEEDED || dyn[k].d_un.d_val >= strsz) continue;
      const char* name = reinterpret_cast<const char*>(data + *strtab + dyn[k].d_un.d_val);
      // The length is capped by what is left of the table: with strsz 100 and a name at 90, at
      // most 10 bytes are read even if no terminator follows.
      out.emplace_back(name, strnlen(name, strsz - dyn[k].d_un.d_val));
    }
  }
  return out;
}

}  // namespace ui

namespace {

// Thread body that takes ownership of the path it is given. A file that cannot be mapped ends it
// quietly, and a failed dlopen is ignored, since this is only a head start on the real load.
gpointer preloadDependencies(gpointer data) {
  g_autofree gchar* path = static_cast<gchar*>(data);
  g_autoptr(GMappedFile) file = g_mapped_file_new(path, FALSE, nullptr);
  if (!file) return nullptr;
  const auto names = ui::neededLibraries(reinterpret_cast<const guint8*>(g_mapped_file_get_contents(file)),
                                         g_mapped_file_get_length(file));
  // Kept open: the logic library takes them as its own when it is loaded.
  for (const std::string& name : names) dlopen(name.c_str(), RTLD_NOW | RTLD_LOCAL);
  return nullptr;
}

}  // namespace

// The path is worked out on the calling thread, so the new thread never touches the project, which
// may change or go away meanwhile.
void bl_project_preload_logic_dependencies(BlProject* project) {
  g_return_if_fail(BL_IS_PROJECT(project));
  gchar* path = bl_project_get_logic_library_path(project);
  // Once the thread starts, it owns path, and the unref only gives up the handle, so nobody joins
  // it. If it cannot start, path is freed here and nothing is preloaded.
  if (GThread* t = g_thread_try_new("bl-preload", preloadDependencies, path, nullptr)) {
    g_thread_unref(t);
  } else {
    g_free(path);
  }
}

// ---- BlMessenger

struct _BlMessenger {
  GObject parent_instance;
  // Borrowed: no finalize releases it, so the BinaryMessenger must outlive this handle.
  ui::BinaryMessenger* messenger;
};

G_DEFINE_TYPE(BlMessenger, bl_messenger, G_TYPE_OBJECT)

static void bl_messenger_class_init(BlMessengerClass*) {}
static void bl_messenger_init(BlMessenger* self) { self->messenger = nullptr; }

BlMessenger* bl_messenger_new_for(ui::BinaryMessenger& messenger) {
  BlMessenger* self = BL_MESSENGER(g_object_new(BL_TYPE_MESSENGER, nullptr));
  self->messenger = &messenger;
  return self;
}

// ---- BlPluginRegistrar

struct _BlPluginRegistrar {
  GObject parent_instance;
  ui::PluginRegistrar* registrar;
  // A reference of the registrar's own, dropped in finalize.
  BlMessenger* messenger;
};

G_DEFINE_TYPE(BlPluginRegistrar, bl_plugin_registrar, G_TYPE_OBJECT)

static void bl_plugin_registrar_finalize(GObject* object) {
  BlPluginRegistrar* self = BL_PLUGIN_REGISTRAR(object);
  delete self->registrar;
  g_clear_object(&self->messenger);
  G_OBJECT_CLASS(bl_plugin_registrar_parent_class)->finalize(object);
}

static void bl_plugin_registrar_class_init(BlPluginRegistrarClass* klass) {
  G_OBJECT_CLASS(klass)->finalize = bl_plugin_registrar_finalize;
}

static void bl_plugin_registrar_init(BlPluginRegistrar* self) {
  self->registrar = nullptr;
  self->messenger = nullptr;
}

BlPluginRegistrar* bl_plugin_registrar_new_for(const gchar* plugin_name, ui::BinaryMessenger& messenger,
                                               GtkWidget* view) {
  BlPluginRegistrar* self = BL_PLUGIN_REGISTRAR(g_object_new(BL_TYPE_PLUGIN_REGISTRAR, nullptr));
  self->registrar =
      new ui::PluginRegistrar(plugin_name ? plugin_name : "", ui::PluginRegistry::instance(), messenger, view);
  self->messenger = bl_messenger_new_for(messenger);
  return self;
}

// A registrar on the host end of the shared messenger, with no view.
BlPluginRegistrar* bl_plugin_registrar_new(const gchar* plugin_name) {
  return bl_plugin_registrar_new_for(plugin_name, ui::Messenger::instance().host(), nullptr);
}

const gchar* bl_plugin_registrar_get_name(BlPluginRegistrar* registrar) {
  g_return_val_if_fail(BL_IS_PLUGIN_REGISTRAR(registrar), nullptr);
  return registrar->registrar->pluginName().c_str();
}

// Borrowed from the registrar; a caller that keeps it longer needs its own reference.
BlMessenger* bl_plugin_registrar_get_messenger(BlPluginRegistrar* registrar) {
  g_return_val_if_fail(BL_IS_PLUGIN_REGISTRAR(registrar), nullptr);
  return registrar->messenger;
}

GtkWidget* bl_plugin_registrar_get_view(BlPluginRegistrar* registrar) {
  g_return_val_if_fail(BL_IS_PLUGIN_REGISTRAR(registrar), nullptr);
  return registrar->registrar->view();
}

namespace ui {

// Unlike the C getters this checks nothing: the argument must be a live registrar, and the
// reference ends with it.
PluginRegistrar& registrarOf(BlPluginRegistrar* registrar) { return *registrar->registrar; }

BinaryMessenger& messengerOf(BlMessenger* messenger) { return *messenger->messenger; }

}  // namespace ui
