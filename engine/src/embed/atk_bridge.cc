// The semantics tree through ATK: GTK's atk-bridge carries these objects to the accessibility bus.
//
// The view's accessible starts the stage's tree when it is first asked for (an assistive technology
// is there), and an AtkObject stands for each node for as long as the node lives, so a reader keeps
// its place across frames. Changes of the tree become ATK's state, name, value and children events.
#include <atk/atk.h>
#include <gtk/gtk-a11y.h>
#include <gtk/gtk.h>

#include <unordered_map>

#include "embed_internal.h"
#include "ui/semantics_tree.h"
#include "ui/stage.h"

namespace ui {
class AtkBridge;
}

// ---- one node

struct BlNodeAccessible {
  // Has to stay the first member, because GObject's casts treat a pointer to this struct as a
  // pointer to its parent.
  AtkObject parent_instance;
  // Null once the node is removed or the bridge destroyed. Clients may still hold the object then,
  // so the ATK functions below check it before reaching for the tree.
  ui::AtkBridge* bridge;
  // Looked up in the tree on each call; no node pointer is kept here, as the object can outlive
  // the node.
  ui::SemanticsId id;
};
struct BlNodeAccessibleClass {
  AtkObjectClass parent_class;
};

// Declared ahead because the type macro names these functions, while their bodies need the node
// functions defined further down.
static void bl_node_component_init(AtkComponentIface* iface);
static void bl_node_action_init(AtkActionIface* iface);
static void bl_node_value_init(AtkValueIface* iface);
static void bl_node_text_init(AtkTextIface* iface);
static void bl_node_editable_init(AtkEditableTextIface* iface);

// Every node object carries all five interfaces whatever its role, so a label can be asked for its
// range or a button for its caret. The functions behind them must therefore have an answer for
// nodes without such data.
G_DEFINE_TYPE_WITH_CODE(BlNodeAccessible, bl_node_accessible, ATK_TYPE_OBJECT,
                        G_IMPLEMENT_INTERFACE(ATK_TYPE_COMPONENT, bl_node_component_init)
                            G_IMPLEMENT_INTERFACE(ATK_TYPE_ACTION, bl_node_action_init)
                                G_IMPLEMENT_INTERFACE(ATK_TYPE_VALUE, bl_node_value_init)
                                    G_IMPLEMENT_INTERFACE(ATK_TYPE_TEXT, bl_node_text_init)
                                        G_IMPLEMENT_INTERFACE(ATK_TYPE_EDITABLE_TEXT, bl_node_editable_init))

// ---- the view

struct BlViewAccessible {
  GtkWidgetAccessible parent_instance;
  // Owned by this accessible. Null when the widget had no stage at initialization and after a
  // detach; the view then reports no children.
  ui::AtkBridge* bridge;
};
struct BlViewAccessibleClass {
  GtkWidgetAccessibleClass parent_class;
};
G_DEFINE_TYPE(BlViewAccessible, bl_view_accessible, GTK_TYPE_WIDGET_ACCESSIBLE)

namespace ui {

// Used both when an object is made and when its node changes, so the stored role follows the node.
// A value outside the listed ones falls through to a panel.
AtkRole atkRole(SemanticsRole r) {
  switch (r) {
    case SemanticsRole::none:
      return ATK_ROLE_PANEL;
    case SemanticsRole::text:
      return ATK_ROLE_LABEL;
    case SemanticsRole::button:
      return ATK_ROLE_PUSH_BUTTON;
    case SemanticsRole::toggleButton:
      return ATK_ROLE_TOGGLE_BUTTON;
    case SemanticsRole::checkBox:
      return ATK_ROLE_CHECK_BOX;
    case SemanticsRole::slider:
      return ATK_ROLE_SLIDER;
    case SemanticsRole::textField:
      return ATK_ROLE_ENTRY;
    case SemanticsRole::link:
      return ATK_ROLE_LINK;
    case SemanticsRole::image:
      return ATK_ROLE_IMAGE;
    case SemanticsRole::heading:
      return ATK_ROLE_HEADING;
    case SemanticsRole::tab:
      return ATK_ROLE_PAGE_TAB;
    case SemanticsRole::list:
      return ATK_ROLE_LIST;
    case SemanticsRole::listItem:
      return ATK_ROLE_LIST_ITEM;
    case SemanticsRole::dialog:
      return ATK_ROLE_DIALOG;
    case SemanticsRole::menu:
      return ATK_ROLE_MENU;
    case SemanticsRole::menuItem:
      return ATK_ROLE_MENU_ITEM;
    case SemanticsRole::progress:
      return ATK_ROLE_PROGRESS_BAR;
    case SemanticsRole::page:
      return ATK_ROLE_PANEL;
    case SemanticsRole::alert:
      return ATK_ROLE_NOTIFICATION;
  }
  return ATK_ROLE_PANEL;
}

// The states ATK knows, from a node's flags.
std::vector<AtkStateType> atkStates(const SemanticsNode& n) {
  std::vector<AtkStateType> s{ATK_STATE_VISIBLE};
  const SemanticsFlags& f = n.data.flags;
  if (f.enabled != false) {
    s.push_back(ATK_STATE_ENABLED);
    s.push_back(ATK_STATE_SENSITIVE);
  }
  if (n.onScreen) s.push_back(ATK_STATE_SHOWING);
  if (f.focusable || n.data.actions.tap) s.push_back(ATK_STATE_FOCUSABLE);
  if (f.focused) s.push_back(ATK_STATE_FOCUSED);
  // Having a checked or toggled value makes the node checkable; the value itself decides the two
  // states after it. Of the three, checked = false gives CHECKABLE alone, while toggled = true
  // gives CHECKABLE, CHECKED and PRESSED. Selected and expanded follow the same pattern.
  if (f.checked || f.toggled) s.push_back(ATK_STATE_CHECKABLE);
  if (f.checked.value_or(false) || f.toggled.value_or(false)) s.push_back(ATK_STATE_CHECKED);
  if (f.toggled.value_or(false)) s.push_back(ATK_STATE_PRESSED);
  if (f.selected) s.push_back(ATK_STATE_SELECTABLE);
  if (f.selected.value_or(false)) s.push_back(ATK_STATE_SELECTED);
  if (f.expanded) s.push_back(ATK_STATE_EXPANDABLE);
  if (f.expanded.value_or(false)) s.push_back(ATK_STATE_EXPANDED);
  if (n.data.editable) {
    s.push_back(ATK_STATE_EDITABLE);
    s.push_back(ATK_STATE_SINGLE_LINE);
  }
  if (n.data.role == SemanticsRole::dialog) s.push_back(ATK_STATE_MODAL);
  return s;
}

// The name must be a string literal or live as long as one: actionName returns it after the vector
// that held the entry is gone.
struct ActionEntry {
  SemanticsAction action;
  const char* name;
};
// The position in this list is the action number ATK clients use, so counting, naming and
// performing all build the list here. Numbers depend on what the node offers: with tap and focus,
// "focus" is 1; with scroll as well it is 3, after the two scroll entries. Reordering the pushes
// renumbers the actions.
std::vector<ActionEntry> actionsOf(const SemanticsNode& n) {
  const SemanticsActions& a = n.data.actions;
  std::vector<ActionEntry> v;
  if (a.tap) v.push_back({SemanticsAction::tap, "click"});
  if (a.longPress) v.push_back({SemanticsAction::longPress, "long-press"});
  if (a.increase) v.push_back({SemanticsAction::increase, "increment"});
  if (a.decrease) v.push_back({SemanticsAction::decrease, "decrement"});
  if (a.scroll) {
    v.push_back({SemanticsAction::scrollForward, "scroll-forward"});
    v.push_back({SemanticsAction::scrollBackward, "scroll-backward"});
  }
  if (a.dismiss) v.push_back({SemanticsAction::dismiss, "dismiss"});
  if (a.focus) v.push_back({SemanticsAction::focus, "focus"});
  return v;
}

// Joins one stage's tree to ATK. It makes node objects on demand, remembers what was last reported
// for them, and turns tree updates into signals by comparing. The view's accessible creates it in
// initialize and deletes it on detach or finalize.
class AtkBridge {
 public:
  AtkBridge(GtkWidget* widget, AtkObject* view, Stage& stage) : _widget(widget), _view(view), _stage(stage) {
    // The callback captures this, so the subscription is kept as a member and goes with the
    // bridge.
    _sub = stage.semantics().updated().connect([this](const SemanticsUpdate& u) { onUpdate(u); });
    // Rows built out of sight are walked in idle turns, or when a reader asks for their list. The
    // walk a frame owes waits for the turn after it, so the frame goes to the screen first; until
    // then a reader is answered from the tree as the last walk left it, whole.
    stage.semantics().deferOffscreen(true);
    stage.semantics().walkAfterFrames(true);
  }
  ~AtkBridge() {
    // The view can outlive the bridge after a detach. Its focus entry is a bare pointer without a
    // reference, so it is cleared before the objects are let go. Objects that clients still hold
    // lose their bridge and answer as defunct from then on.
    g_object_set_data(G_OBJECT(_view), "gail-focus-object", nullptr);
    for (auto& [id, obj] : _objects) {
      obj->bridge = nullptr;
      g_object_unref(obj);
    }
  }
  SemanticsTree& tree() { return _stage.semantics(); }
  const SemanticsNode* node(SemanticsId id) { return tree().node(id); }
  const SemanticsNode* root() { return tree().root(); }
  // The node with every child it has, those still waiting to be walked too.
  const SemanticsNode* withChildren(SemanticsId id) {
    // Settling comes before the lookup, so the caller gets the node as the walk left it and not a
    // pointer taken earlier.
    if (tree().waits(id)) tree().settle(id);
    return node(id);
  }
  const SemanticsNode* rootWithChildren() {
    if (const SemanticsNode* r = root(); r && tree().waits(r->id)) tree().settle(r->id);
    return root();
  }

  // The object of a node, made on first asking.
  AtkObject* objectFor(const SemanticsNode& n) {
    // The pointer returned is borrowed: the map owns the reference that g_object_new gave. Callers
    // that hand the object to ATK as a result, such as nodeChild, add a reference of their own.
    auto it = _objects.find(n.id);
    if (it != _objects.end()) return ATK_OBJECT(it->second);
    auto* obj = static_cast<BlNodeAccessible*>(g_object_new(bl_node_accessible_get_type(), nullptr));
    obj->bridge = this;
    obj->id = n.id;
    AtkObject* a = ATK_OBJECT(obj);
    a->role = atkRole(n.data.role);
    // Missing ancestors are made first, by recursion up to the view, which stands in for the root
    // node. Asking for a node three levels below the root therefore makes its parent and
    // grandparent too, and the chain of ATK parents has no gaps.
    atk_object_set_parent(a, n.parent && n.parent != root() ? objectFor(*n.parent) : _view);
    _objects.emplace(n.id, obj);
    // These copies are the baseline for announceChanges: a new object starts from the node's
    // present states, name and value, and signals just what differs later.
    _states[n.id] = atkStates(n);
    _names[n.id] = {n.name(), n.data.value};
    return a;
  }
  // Id 0 stands for no focused node.
  bool nodeHoldsFocus() { return tree().focused() != 0; }
  AtkObject* parentOf(const SemanticsNode& n) { return n.parent && n.parent != root() ? objectFor(*n.parent) : _view; }
  // Window coordinates to the screen's.
  Rect toScreen(const Rect& r, AtkCoordType type) {
    // The offset is the view's own origin, taken from the screen or, for other coordinate types,
    // from the toplevel widget. With the view at (10, 40) in its window, a node at (5, 5) comes
    // out at (15, 45). Before the widget is realized there is no GdkWindow and the rectangle is
    // returned unshifted.
    GdkWindow* w = gtk_widget_get_window(_widget);
    int x = 0, y = 0;
    if (w) {
      if (type == ATK_XY_SCREEN) {
        gdk_window_get_origin(w, &x, &y);
      } else {
        GtkWidget* top = gtk_widget_get_toplevel(_widget);
        gtk_widget_translate_coordinates(_widget, top, 0, 0, &x, &y);
      }
    }
    return r.translate({double(x), double(y)});
  }

 private:
  void onUpdate(const SemanticsUpdate& u) {
    // Removals come first, so the later steps of the update work with maps that no longer hold
    // dead nodes.
    for (SemanticsId id : u.removed) {
      auto it = _objects.find(id);
      if (it == _objects.end()) continue;
      BlNodeAccessible* obj = it->second;
      // Must happen before the unref below, which may free the object while the view's data still
      // points to it.
      if (g_object_get_data(G_OBJECT(_view), "gail-focus-object") == obj)
        g_object_set_data(G_OBJECT(_view), "gail-focus-object", nullptr);
      // The object was copied out of the iterator, which erase invalidates. All three maps forget
      // the id before the signal goes out, and the reference is dropped last, so the object is
      // alive while listeners handle the defunct notice.
      _objects.erase(it);
      _states.erase(id);
      _names.erase(id);
      atk_object_notify_state_change(ATK_OBJECT(obj), ATK_STATE_DEFUNCT, TRUE);
      obj->bridge = nullptr;
      g_object_unref(obj);
    }
    for (SemanticsId id : u.childrenChanged) {
      const SemanticsNode* n = node(id);
      if (!n) continue;
      // Children are announced where the parent already has an object. A client that has not met
      // the parent finds the new children when it asks for them, so no objects are made for it
      // here.
      AtkObject* parent = n == root() ? _view : (_objects.count(id) ? ATK_OBJECT(_objects[id]) : nullptr);
      if (!parent) continue;
      for (std::size_t i = 0; i < n->children.size(); ++i) {
        // The index sent is the place in the full child list, not among the new ones: if B is new
        // in A, B, C, the signal carries 1. objectFor makes B's object in time for the signal to
        // carry it.
        const SemanticsNode& c = *n->children[i];
        if (!std::count(u.added.begin(), u.added.end(), c.id)) continue;
        g_signal_emit_by_name(parent, "children-changed::add", guint(i), objectFor(c));
      }
    }
    // When the window gains or loses the keyboard, GTK reports it on this object (its own
    // redirection, as its lists do for their rows): the node that holds the focus, not the view.
    if (u.focusMoved) {
      const SemanticsNode* f = node(tree().focused());
      g_object_set_data(G_OBJECT(_view), "gail-focus-object", f ? objectFor(*f) : nullptr);
    }
    // A reader hears where the focus went even when it never asked for that node's object.
    const SemanticsNode* focused = u.focusMoved ? node(tree().focused()) : nullptr;
    const bool focusUnseen =
        focused && !_objects.count(focused->id) && !std::count(u.added.begin(), u.added.end(), focused->id);
    for (SemanticsId id : u.added) {
      const SemanticsNode* n = node(id);
      // An object made here takes a baseline that already includes the focus, so a comparison
      // would find no change. The notice is therefore sent directly.
      if (n && n->data.flags.focused) atk_object_notify_state_change(objectFor(*n), ATK_STATE_FOCUSED, TRUE);
      // An alert is spoken as it appears.
      if (n && n->data.role == SemanticsRole::alert) {
        // The view emits the signal wherever the alert lies in the tree, with -1 in place of an
        // index. The alert's object is made here if nobody has asked for it yet.
        AtkObject* obj = objectFor(*n);
        g_signal_emit_by_name(_view, "children-changed::add", -1, obj);
        g_signal_emit_by_name(obj, "visible-data-changed");
      }
    }
    for (SemanticsId id : u.changed) {
      const SemanticsNode* n = node(id);
      auto it = _objects.find(id);
      // A node without an object has no baseline to compare with. Skipping it loses nothing, since
      // objectFor reads the node afresh when it is first asked for.
      if (!n || it == _objects.end()) continue;
      announceChanges(*n, ATK_OBJECT(it->second));
    }
    if (focusUnseen) atk_object_notify_state_change(objectFor(*focused), ATK_STATE_FOCUSED, TRUE);
    // Sent last, after the update's other signals. News from a region that is no longer in the
    // tree is dropped.
    for (const SemanticsAnnouncement& a : u.announcements)
      if (const SemanticsNode* n = node(a.region)) announce(objectFor(*n), a);
  }
  // A reader speaks a live region's news from the object's signal: ATK from 2.50 carries the
  // urgency with it ("notification"), older ones the words alone ("announcement").
  static void announce(AtkObject* obj, const SemanticsAnnouncement& a) {
    // g_signal_lookup gives 0 for a signal this ATK does not have, and that 0 picks the fallback
    // below; with neither signal the announcement is dropped. One lookup per process is enough,
    // and since obj exists by then, the class that registers the signals is loaded.
    static const guint notification = g_signal_lookup("notification", ATK_TYPE_OBJECT);
    static const guint announcement = g_signal_lookup("announcement", ATK_TYPE_OBJECT);
    // Written as numbers so that the code also builds with ATK headers that have no AtkLive.
    constexpr gint kPolite = 1, kAssertive = 2;  // AtkLive
    if (notification) {
      g_signal_emit(obj, notification, 0, a.text.c_str(), a.live == SemanticsLive::assertive ? kAssertive : kPolite);
    } else if (announcement) {
      g_signal_emit(obj, announcement, 0, a.text.c_str());
    }
  }
  void announceChanges(const SemanticsNode& n, AtkObject* obj) {
    obj->role = atkRole(n.data.role);
    std::vector<AtkStateType> now = atkStates(n);
    // A reference into the map, so both loops must finish before the new states overwrite it. If
    // it held ENABLED and CHECKED and the node now has ENABLED and FOCUSED, listeners hear FOCUSED
    // on, then CHECKED off.
    std::vector<AtkStateType>& was = _states[n.id];
    for (AtkStateType s : now)
      if (!std::count(was.begin(), was.end(), s)) atk_object_notify_state_change(obj, s, TRUE);
    for (AtkStateType s : was)
      if (!std::count(now.begin(), now.end(), s)) atk_object_notify_state_change(obj, s, FALSE);
    was = std::move(now);
    auto& [name, value] = _names[n.id];
    if (name != n.name()) {
      // The stored copy is updated before the signal, so a listener that causes another comparison
      // does not get the same change twice.
      name = n.name();
      g_object_notify(G_OBJECT(obj), "accessible-name");
    }
    if (value != n.data.value) {
      value = n.data.value;
      // Ranges send the number along with its text, ahead of the general notice. isRange() has to
      // mean that current is set, as the number is read straight from it.
      if (n.isRange()) g_signal_emit_by_name(obj, "value-changed", *n.data.current, value.c_str());
      g_object_notify(G_OBJECT(obj), "accessible-value");
    }
  }

  GtkWidget* _widget;
  // Held without a reference: the view's accessible owns the bridge, and a reference back would
  // keep both alive for good.
  AtkObject* _view;
  // Must outlive the bridge, which is why the detach function at the end deletes the bridge while
  // the stage is still there.
  Stage& _stage;
  base::Subscription _sub;
  // Owns one reference to each object. This map and the two below have the same keys: objectFor
  // fills them together and a removal empties them together.
  std::unordered_map<SemanticsId, BlNodeAccessible*> _objects;
  std::unordered_map<SemanticsId, std::vector<AtkStateType>> _states;
  std::unordered_map<SemanticsId, std::pair<std::string, std::string>> _names;
};

}  // namespace ui

// ---- the node's ATK functions

namespace {

// The way from an ATK call to its node. AtkText, AtkValue and the other interface pointers are the
// same instance under another type, so one cast serves them all. Null means the bridge or the node
// is gone, and callers must check for it.
const ui::SemanticsNode* nodeOf(gpointer obj) {
  auto* self = reinterpret_cast<BlNodeAccessible*>(obj);
  return self->bridge ? self->bridge->node(self->id) : nullptr;
}
ui::SemanticsTree* treeOf(gpointer obj) {
  auto* self = reinterpret_cast<BlNodeAccessible*>(obj);
  return self->bridge ? &self->bridge->tree() : nullptr;
}

const gchar* nodeName(AtkObject* obj) {
  const ui::SemanticsNode* n = nodeOf(obj);
  if (!n) return nullptr;
  // ATK's callers do not free the returned string, so it is kept in the object's own field. It
  // stays valid until the next call replaces it.
  g_free(obj->name);
  obj->name = g_strdup(n->name().c_str());
  return obj->name;
}
const gchar* nodeDescription(AtkObject* obj) {
  const ui::SemanticsNode* n = nodeOf(obj);
  if (!n) return nullptr;
  // Kept in the object for the same reason as the name.
  g_free(obj->description);
  obj->description = g_strdup(n->description().c_str());
  return obj->description;
}
// For questions about children, which may have to settle waiting rows first. The other queries use
// nodeOf and leave the walk alone.
const ui::SemanticsNode* nodeWithChildren(gpointer obj) {
  auto* self = reinterpret_cast<BlNodeAccessible*>(obj);
  return self->bridge ? self->bridge->withChildren(self->id) : nullptr;
}
gint nodeChildCount(AtkObject* obj) {
  const ui::SemanticsNode* n = nodeWithChildren(obj);
  return n ? gint(n->children.size()) : 0;
}
AtkObject* nodeChild(AtkObject* obj, gint i) {
  const ui::SemanticsNode* n = nodeWithChildren(obj);
  if (!n || i < 0 || std::size_t(i) >= n->children.size()) return nullptr;
  // ATK expects a new reference from ref_child, while the bridge's map keeps its own. The bridge
  // cannot be null here, because the node was found through it.
  return ATK_OBJECT(g_object_ref(reinterpret_cast<BlNodeAccessible*>(obj)->bridge->objectFor(*n->children[i])));
}
gint nodeIndex(AtkObject* obj) {
  const ui::SemanticsNode* n = nodeOf(obj);
  if (!n || !n->parent) return -1;
  // Counts in the same vector that nodeChild indexes, so the two agree on positions. A node
  // without a parent gives -1.
  const auto& sib = n->parent->children;
  auto it = std::find(sib.begin(), sib.end(), n);
  return it == sib.end() ? -1 : gint(it - sib.begin());
}
AtkStateSet* nodeStates(AtkObject* obj) {
  AtkStateSet* set = atk_state_set_new();
  const ui::SemanticsNode* n = nodeOf(obj);
  // A client may hold the object after its node has gone; DEFUNCT as the one state tells it so.
  // The caller owns the set in both cases.
  if (!n) {
    atk_state_set_add_state(set, ATK_STATE_DEFUNCT);
    return set;
  }
  for (AtkStateType s : ui::atkStates(*n)) atk_state_set_add_state(set, s);
  return set;
}
AtkRole nodeRole(AtkObject* obj) {
  const ui::SemanticsNode* n = nodeOf(obj);
  // With the node gone, the role last stored in the object still answers.
  return n ? ui::atkRole(n->data.role) : obj->role;
}
const char* liveName(ui::SemanticsLive live) { return live == ui::SemanticsLive::assertive ? "assertive" : "polite"; }
AtkAttributeSet* nodeAttributes(AtkObject* obj) {
  const ui::SemanticsNode* n = nodeOf(obj);
  if (!n) return nullptr;
  AtkAttributeSet* set = nullptr;
  // The entries and their strings are allocated with GLib because the caller frees the whole set
  // with ATK's function for it.
  auto add = [&](const char* name, const char* value) {
    auto* a = static_cast<AtkAttribute*>(g_malloc(sizeof(AtkAttribute)));
    a->name = g_strdup(name);
    a->value = g_strdup(value);
    set = g_slist_append(set, a);
  };
  add("role", ui::roleName(n->data.role));
  // A live region says so, and what lies in it says which region's urgency it has, as web
  // content's live regions do.
  if (n->data.live != ui::SemanticsLive::off) add("live", liveName(n->data.live));
  // The search starts at the node itself and stops at the nearest live region. A plain text in an
  // assertive region inside a polite one gets container-live "assertive" and no "live" of its own.
  for (const ui::SemanticsNode* r = n; r; r = r->parent) {
    if (r->data.live == ui::SemanticsLive::off) continue;
    add("container-live", liveName(r->data.live));
    break;
  }
  return set;
}

void nodeExtents(AtkComponent* c, gint* x, gint* y, gint* w, gint* h, AtkCoordType type) {
  *x = *y = *w = *h = 0;
  // The outputs are zeroed beforehand, so a vanished node reports an empty rectangle and not
  // whatever the caller's variables held.
  const ui::SemanticsNode* n = nodeOf(c);
  if (!n) return;
  const ui::Rect r = reinterpret_cast<BlNodeAccessible*>(c)->bridge->toScreen(n->rect, type);
  *x = gint(std::lround(r.x));
  *y = gint(std::lround(r.y));
  *w = gint(std::lround(r.width));
  *h = gint(std::lround(r.height));
}
gboolean nodeGrabFocus(AtkComponent* c) {
  const ui::SemanticsNode* n = nodeOf(c);
  ui::SemanticsTree* t = treeOf(c);
  return n && t && t->perform(n->id, ui::SemanticsAction::focus);
}

gint actionCount(AtkAction* a) {
  const ui::SemanticsNode* n = nodeOf(a);
  return n ? gint(ui::actionsOf(*n).size()) : 0;
}
const gchar* actionName(AtkAction* a, gint i) {
  const ui::SemanticsNode* n = nodeOf(a);
  if (!n) return nullptr;
  auto acts = ui::actionsOf(*n);
  return i >= 0 && std::size_t(i) < acts.size() ? acts[i].name : nullptr;
}
gboolean actionDo(AtkAction* a, gint i) {
  const ui::SemanticsNode* n = nodeOf(a);
  ui::SemanticsTree* t = treeOf(a);
  if (!n || !t) return FALSE;
  auto acts = ui::actionsOf(*n);
  // The list was built anew, so the number is read against the actions the node has now, and one
  // out of range does nothing.
  if (i < 0 || std::size_t(i) >= acts.size()) return FALSE;
  return t->perform(n->id, acts[i].action);
}

void valueCurrent(AtkValue* v, GValue* out) {
  const ui::SemanticsNode* n = nodeOf(v);
  // The type is set even when the node is gone or has no number, so the caller gets a double of 0
  // and not an untyped GValue. The three functions below do the same.
  g_value_init(out, G_TYPE_DOUBLE);
  g_value_set_double(out, n && n->data.current ? *n->data.current : 0);
}
void valueMinimum(AtkValue* v, GValue* out) {
  const ui::SemanticsNode* n = nodeOf(v);
  g_value_init(out, G_TYPE_DOUBLE);
  g_value_set_double(out, n && n->data.minimum ? *n->data.minimum : 0);
}
void valueMaximum(AtkValue* v, GValue* out) {
  const ui::SemanticsNode* n = nodeOf(v);
  g_value_init(out, G_TYPE_DOUBLE);
  g_value_set_double(out, n && n->data.maximum ? *n->data.maximum : 0);
}
void valueIncrement(AtkValue* v, GValue* out) {
  const ui::SemanticsNode* n = nodeOf(v);
  g_value_init(out, G_TYPE_DOUBLE);
  g_value_set_double(out, n && n->data.step ? *n->data.step : 0);
}
void valueAndText(AtkValue* v, gdouble* value, gchar** text) {
  const ui::SemanticsNode* n = nodeOf(v);
  *value = n && n->data.current ? *n->data.current : 0;
  // The caller may pass null when it wants just the number. Otherwise it receives a copy that it
  // must free, an empty one for a vanished node.
  if (text) *text = g_strdup(n ? n->data.value.c_str() : "");
}
AtkRange* valueRange(AtkValue* v) {
  const ui::SemanticsNode* n = nodeOf(v);
  // Null tells ATK that the node has no range. For a range, a missing bound counts as 0, and the
  // caller owns the result.
  if (!n || !n->isRange()) return nullptr;
  return atk_range_new(n->data.minimum.value_or(0), n->data.maximum.value_or(0), nullptr);
}
gdouble valueStep(AtkValue* v) {
  const ui::SemanticsNode* n = nodeOf(v);
  return n && n->data.step ? *n->data.step : 0;
}
// A reader sets a value one step at a time: toward it by the node's increase or decrease.
void stepToward(AtkValue* v, double target) {
  const ui::SemanticsNode* n = nodeOf(v);
  ui::SemanticsTree* t = treeOf(v);
  // Without a current value there is nothing to compare the target with, so the request is
  // ignored.
  if (!n || !t || !n->data.current) return;
  if (target > *n->data.current) t->perform(n->id, ui::SemanticsAction::increase);
  if (target < *n->data.current) t->perform(n->id, ui::SemanticsAction::decrease);
}
void valueSet(AtkValue* v, gdouble target) { stepToward(v, target); }
gboolean valueSetCurrent(AtkValue* v, const GValue* target) {
  // A GValue of another type, an integer for instance, is refused without conversion. TRUE
  // afterwards says that the request was passed on, not that the target was reached.
  if (!G_VALUE_HOLDS_DOUBLE(target)) return FALSE;
  stepToward(v, g_value_get_double(target));
  return TRUE;
}

// Text: a text field's text, or a label's.
std::string textOf(gpointer obj) {
  // Returned as a copy, so pointers that the text functions take into it hold while they work. A
  // vanished node gives an empty text, and an editable one its contents, not its name.
  const ui::SemanticsNode* n = nodeOf(obj);
  if (!n) return {};
  return n->data.editable ? n->data.editable->text : n->name();
}
gchar* textGet(AtkText* t, gint start, gint end) {
  const std::string s = textOf(t);
  const glong count = g_utf8_strlen(s.c_str(), -1);
  // Offsets count characters, and a negative end means the end of the text. The end is fixed first
  // because it is the upper bound for the start. In "héllo", 1 to 3 gives "él", which is three
  // bytes; the caller frees the copy.
  if (end < 0 || end > count) end = gint(count);
  start = std::clamp<gint>(start, 0, end);
  const gchar* a = g_utf8_offset_to_pointer(s.c_str(), start);
  const gchar* b = g_utf8_offset_to_pointer(s.c_str(), end);
  return g_strndup(a, b - a);
}
gint textCount(AtkText* t) { return gint(g_utf8_strlen(textOf(t).c_str(), -1)); }
gunichar textCharAt(AtkText* t, gint offset) {
  const std::string s = textOf(t);
  // An offset equal to the length, where a caret may stand after the last character, has no
  // character and gives 0.
  if (offset < 0 || offset >= g_utf8_strlen(s.c_str(), -1)) return 0;
  return g_utf8_get_char(g_utf8_offset_to_pointer(s.c_str(), offset));
}
gint textCaret(AtkText* t) {
  const ui::SemanticsNode* n = nodeOf(t);
  // The extent is the end of the selection reported as the caret; a label has none and answers 0.
  return n && n->data.editable ? n->data.editable->selectionExtent : 0;
}
gboolean textSetCaret(AtkText* t, gint offset) {
  const ui::SemanticsNode* n = nodeOf(t);
  ui::SemanticsTree* tree = treeOf(t);
  // A caret is set as a selection whose two ends coincide.
  return n && tree && tree->setSelection(n->id, offset, offset);
}
gint textSelections(AtkText* t) {
  const ui::SemanticsNode* n = nodeOf(t);
  // A collapsed selection is just a caret and counts as none.
  return n && n->data.editable && n->data.editable->selectionBase != n->data.editable->selectionExtent ? 1 : 0;
}
gchar* textSelection(AtkText* t, gint i, gint* start, gint* end) {
  const ui::SemanticsNode* n = nodeOf(t);
  *start = *end = 0;
  // There is at most one selection, so 0 is the one valid index. ATK wants its ends in order,
  // while the extent may lie before the base: base 7 and extent 3 are reported as 3 to 7.
  if (!n || !n->data.editable || i != 0) return nullptr;
  *start = std::min(n->data.editable->selectionBase, n->data.editable->selectionExtent);
  *end = std::max(n->data.editable->selectionBase, n->data.editable->selectionExtent);
  return textGet(t, *start, *end);
}
gboolean textSetSelection(AtkText* t, gint i, gint start, gint end) {
  const ui::SemanticsNode* n = nodeOf(t);
  ui::SemanticsTree* tree = treeOf(t);
  return i == 0 && n && tree && tree->setSelection(n->id, start, end);
}
// With room for one selection, adding one means setting it, in place of what was selected.
gboolean textAddSelection(AtkText* t, gint start, gint end) { return textSetSelection(t, 0, start, end); }

void editableSetContents(AtkEditableText* t, const gchar* text) {
  const ui::SemanticsNode* n = nodeOf(t);
  // A null text clears the field.
  if (ui::SemanticsTree* tree = treeOf(t); n && tree) tree->setText(n->id, text ? text : "");
}
// Edits are whole replacements of the text, so the field's own rules (length, filters) apply.
void editableInsert(AtkEditableText* t, const gchar* text, gint length, gint* position) {
  std::string s = textOf(t);
  const glong count = g_utf8_strlen(s.c_str(), -1);
  // The position counts characters and is brought into the text; the insertion itself needs the
  // byte offset computed next.
  const gint at = std::clamp<gint>(*position, 0, gint(count));
  const std::size_t byte = std::size_t(g_utf8_offset_to_pointer(s.c_str(), at) - s.c_str());
  // The length is in bytes, negative for a null-terminated text, but the position moves on in
  // characters. Inserting "né", three bytes, at 4 leaves the position at 6.
  const std::string piece = length < 0 ? std::string(text) : std::string(text, std::size_t(length));
  s.insert(byte, piece);
  editableSetContents(t, s.c_str());
  *position = at + gint(g_utf8_strlen(piece.c_str(), -1));
}
void editableDelete(AtkEditableText* t, gint start, gint end) {
  std::string s = textOf(t);
  const glong count = g_utf8_strlen(s.c_str(), -1);
  // Same range rules as in textGet: a negative end deletes to the end of the text. Deleting 2 to 4
  // from "abcdef" leaves "abef".
  if (end < 0 || end > count) end = gint(count);
  start = std::clamp<gint>(start, 0, end);
  const auto a = std::size_t(g_utf8_offset_to_pointer(s.c_str(), start) - s.c_str());
  const auto b = std::size_t(g_utf8_offset_to_pointer(s.c_str(), end) - s.c_str());
  s.erase(a, b - a);
  editableSetContents(t, s.c_str());
}

}  // namespace

static void bl_node_accessible_init(BlNodeAccessible* self) {
  // Runs inside g_object_new, before objectFor fills in both fields; until then the object answers
  // as one without a node.
  self->bridge = nullptr;
  self->id = 0;
}

static void bl_node_accessible_class_init(BlNodeAccessibleClass* klass) {
  // The parent has no override: ATK's default returns what objectFor set with
  // atk_object_set_parent. The name and description strings are freed by AtkObject's own finalize.
  AtkObjectClass* atk = ATK_OBJECT_CLASS(klass);
  atk->get_name = nodeName;
  atk->get_description = nodeDescription;
  atk->get_n_children = nodeChildCount;
  atk->ref_child = nodeChild;
  atk->get_index_in_parent = nodeIndex;
  atk->ref_state_set = nodeStates;
  atk->get_role = nodeRole;
  atk->get_attributes = nodeAttributes;
}

static void bl_node_component_init(AtkComponentIface* iface) {
  iface->get_extents = nodeExtents;
  iface->grab_focus = nodeGrabFocus;
}
static void bl_node_action_init(AtkActionIface* iface) {
  iface->get_n_actions = actionCount;
  iface->get_name = actionName;
  iface->do_action = actionDo;
}
static void bl_node_value_init(AtkValueIface* iface) {
  // ATK has an older set of value functions that work with GValue and a newer one with plain
  // doubles and text. Both are filled in, so callers of either get an answer from the same node
  // data.
  iface->get_current_value = valueCurrent;
  iface->get_minimum_value = valueMinimum;
  iface->get_maximum_value = valueMaximum;
  iface->get_minimum_increment = valueIncrement;
  iface->set_current_value = valueSetCurrent;
  iface->get_value_and_text = valueAndText;
  iface->get_range = valueRange;
  iface->get_increment = valueStep;
  iface->set_value = valueSet;
}
static void bl_node_text_init(AtkTextIface* iface) {
  iface->get_text = textGet;
  iface->get_character_count = textCount;
  iface->get_character_at_offset = textCharAt;
  iface->get_caret_offset = textCaret;
  iface->set_caret_offset = textSetCaret;
  iface->get_n_selections = textSelections;
  iface->get_selection = textSelection;
  iface->set_selection = textSetSelection;
  iface->add_selection = textAddSelection;
}
static void bl_node_editable_init(AtkEditableTextIface* iface) {
  iface->set_text_contents = editableSetContents;
  iface->insert_text = editableInsert;
  iface->delete_text = editableDelete;
}

// ---- the view's accessible: its children are the window node's

static void bl_view_accessible_initialize(AtkObject* obj, gpointer data) {
  // The parent class goes first, as it ties the accessible to its widget.
  ATK_OBJECT_CLASS(bl_view_accessible_parent_class)->initialize(obj, data);
  obj->role = ATK_ROLE_FILLER;
  auto* self = reinterpret_cast<BlViewAccessible*>(obj);
  GtkWidget* widget = GTK_WIDGET(data);
  if (ui::Stage* stage = bl_view_stage(widget)) {
    self->bridge = new ui::AtkBridge(widget, obj, *stage);
    // Lets the detach function find this object from the widget. It is a plain pointer and holds
    // no reference.
    g_object_set_data(G_OBJECT(widget), "bl-view-accessible", obj);
    gtk_widget_queue_draw(widget);
  }
}
static void bl_view_accessible_finalize(GObject* obj) {
  auto* self = reinterpret_cast<BlViewAccessible*>(obj);
  // Has to come before the parent's finalize, because the bridge's destructor still writes to this
  // object's data. After a detach the pointer is null and the delete does nothing.
  delete self->bridge;
  self->bridge = nullptr;
  G_OBJECT_CLASS(bl_view_accessible_parent_class)->finalize(obj);
}
static gint bl_view_accessible_n_children(AtkObject* obj) {
  auto* self = reinterpret_cast<BlViewAccessible*>(obj);
  // The root node gets no level of its own here: its children are reported as the view's, matching
  // objectFor, which gives them the view as parent.
  const ui::SemanticsNode* root = self->bridge ? self->bridge->rootWithChildren() : nullptr;
  return root ? gint(root->children.size()) : 0;
}
static AtkObject* bl_view_accessible_ref_child(AtkObject* obj, gint i) {
  auto* self = reinterpret_cast<BlViewAccessible*>(obj);
  const ui::SemanticsNode* root = self->bridge ? self->bridge->rootWithChildren() : nullptr;
  if (!root || i < 0 || std::size_t(i) >= root->children.size()) return nullptr;
  // Referenced for the caller, as in nodeChild.
  return ATK_OBJECT(g_object_ref(self->bridge->objectFor(*root->children[i])));
}
static AtkStateSet* bl_view_accessible_ref_state_set(AtkObject* obj) {
  // GTK supplies the widget's own states, and the caller owns the returned set. Its focused state
  // is the one thing adjusted.
  AtkStateSet* set = ATK_OBJECT_CLASS(bl_view_accessible_parent_class)->ref_state_set(obj);
  auto* self = reinterpret_cast<BlViewAccessible*>(obj);
  // One object holds the focus: the node, when there is one.
  if (self->bridge && self->bridge->nodeHoldsFocus()) atk_state_set_remove_state(set, ATK_STATE_FOCUSED);
  return set;
}
static void bl_view_accessible_init(BlViewAccessible* self) { self->bridge = nullptr; }
static void bl_view_accessible_class_init(BlViewAccessibleClass* klass) {
  G_OBJECT_CLASS(klass)->finalize = bl_view_accessible_finalize;
  AtkObjectClass* atk = ATK_OBJECT_CLASS(klass);
  atk->initialize = bl_view_accessible_initialize;
  atk->get_n_children = bl_view_accessible_n_children;
  atk->ref_child = bl_view_accessible_ref_child;
  atk->ref_state_set = bl_view_accessible_ref_state_set;
}

GType bl_view_accessible_type() { return bl_view_accessible_get_type(); }

void bl_view_accessible_detach(GtkWidget* widget) {
  // The stage goes with the view: nothing may reach its tree afterwards.
  auto* self = static_cast<BlViewAccessible*>(g_object_get_data(G_OBJECT(widget), "bl-view-accessible"));
  // Nothing to do if no accessible was initialized with a stage, or if the view was detached
  // before.
  if (!self) return;
  delete self->bridge;
  // The accessible may live on in a client's hands. With a null bridge it reports no children, and
  // a later finalize has nothing left to delete.
  self->bridge = nullptr;
  g_object_set_data(G_OBJECT(widget), "bl-view-accessible", nullptr);
}
