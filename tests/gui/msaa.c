/* A small screen-reader stand-in: reads a window through Microsoft Active
   Accessibility from another process, the way Narrator, NVDA or JAWS do.

     msaa <window title> tree
       the window's client object and its children as AccessibleChildren
       finds them, one JSON object a line: child (its id, 0 for the window),
       role, roleText, state (bits), states (the names of the bits that
       matter here), name, value, description, defaultAction and location
       [left, top, width, height] in screen pixels
     msaa <window title> do <child name>
       the child's default action (accDoDefaultAction); a child is found by
       its name among the controls (static texts left out)
     msaa <window title> focus <child name>
       gives the child the focus (accSelect with SELFLAG_TAKEFOCUS)
     msaa <window title> set <child name> <value>
       sets the child's value (put_accValue)
     msaa <window title> outlive
       takes the object, prints {"ready":true}, waits (up to 60 s) for the
       window to be destroyed and calls the object once more: prints
       {"hr":...}, the HRESULT, which must be a failure
     msaa <window title> events <seconds>
       records the window's events for that long, or until its input ends,
       out of context (as a
       screen reader does), one JSON object a line: event (its name), child,
       and the name, value and state of the object the event names, read
       back with AccessibleObjectFromEvent; prints {"ready":true} once the
       hook is in place
     msaa <window class> watch <seconds>
       the same for a window that is not open yet, from its first event on:
       hooks every process, prints {"ready":true}, and records the events
       of the first window of that class that raises one

   Exits with 0 on success, 1 when the window, the object or the child is
   not found or a call fails (the call and its HRESULT on stderr). */
#define COBJMACROS
#include <windows.h>
#include <oleacc.h>
#include <shellapi.h>

#include <stdio.h>
#include <wchar.h>

/* Spelled out: MinGW's import library of oleacc resolves IID_IAccessible to
   a function thunk, not to the GUID. */
static const IID accessible_iid = {0x618736e0, 0x3c3d, 0x11cf, {0x81, 0x0c, 0x00, 0xaa, 0x00, 0x38, 0x9b, 0x71}};

static void print_json_string(const wchar_t* text) {
  putchar('"');
  for (const wchar_t* p = text ? text : L""; *p; ++p) {
    if (*p == L'"' || *p == L'\\') {
      printf("\\%c", (char)*p);
    } else if (*p < 0x20 || *p >= 0x7F) {
      printf("\\u%04x", (unsigned)*p); /* surrogate pairs stay pairs, as JSON wants */
    } else {
      putchar((char)*p);
    }
  }
  putchar('"');
}

static VARIANT child_variant(long child) {
  VARIANT v;
  VariantInit(&v);
  v.vt = VT_I4;
  v.lVal = child;
  return v;
}

static const struct {
  long bit;
  const char* name;
} state_names[] = {
    {STATE_SYSTEM_UNAVAILABLE, "unavailable"}, {STATE_SYSTEM_FOCUSED, "focused"},
    {STATE_SYSTEM_CHECKED, "checked"},         {STATE_SYSTEM_READONLY, "readonly"},
    {STATE_SYSTEM_DEFAULT, "default"},         {STATE_SYSTEM_FOCUSABLE, "focusable"},
    {STATE_SYSTEM_INVISIBLE, "invisible"},
};

static void print_states(long state) {
  printf("[");
  int first = 1;
  for (size_t i = 0; i < sizeof state_names / sizeof state_names[0]; ++i) {
    if (!(state & state_names[i].bit)) continue;
    printf("%s\"%s\"", first ? "" : ",", state_names[i].name);
    first = 0;
  }
  printf("]");
}

static void print_bstr_field(const char* key, HRESULT hr, BSTR text) {
  printf(",\"%s\":", key);
  if (SUCCEEDED(hr) && text) {
    print_json_string(text);
  } else {
    printf("null");
  }
  SysFreeString(text);
}

/* The "name", "value" and "description" fields of the child. */
static void print_name_and_value(IAccessible* object, VARIANT id) {
  BSTR text = NULL;
  HRESULT hr = IAccessible_get_accName(object, id, &text);
  print_bstr_field("name", hr, text);
  text = NULL;
  hr = IAccessible_get_accValue(object, id, &text);
  print_bstr_field("value", hr, text);
  text = NULL;
  hr = IAccessible_get_accDescription(object, id, &text);
  print_bstr_field("description", hr, text);
}

/* One line for the child of the object (0 for the object itself). */
static void print_element(IAccessible* object, long child) {
  VARIANT id = child_variant(child);
  VARIANT role, state;
  VariantInit(&role);
  VariantInit(&state);
  IAccessible_get_accRole(object, id, &role);
  IAccessible_get_accState(object, id, &state);
  wchar_t role_text[128] = L"";
  if (role.vt == VT_I4) GetRoleTextW((DWORD)role.lVal, role_text, 128);
  printf("{\"child\":%ld,\"role\":%ld,\"roleText\":", child, role.vt == VT_I4 ? role.lVal : -1L);
  print_json_string(role_text);
  const long bits = state.vt == VT_I4 ? state.lVal : 0;
  printf(",\"state\":%ld,\"states\":", bits);
  print_states(bits);
  print_name_and_value(object, id);
  BSTR text = NULL;
  HRESULT hr = IAccessible_get_accDefaultAction(object, id, &text);
  print_bstr_field("defaultAction", hr, text);
  long left = 0, top = 0, width = 0, height = 0;
  hr = IAccessible_accLocation(object, &left, &top, &width, &height, id);
  if (SUCCEEDED(hr)) {
    printf(",\"location\":[%ld,%ld,%ld,%ld]}\n", left, top, width, height);
  } else {
    printf(",\"location\":null}\n");
  }
  VariantClear(&role);
  VariantClear(&state);
}

static int fail(const char* what, HRESULT hr) {
  fprintf(stderr, "%s failed: 0x%08lx\n", what, (unsigned long)hr);
  return 1;
}

/* The ids of the object's simple children, as a screen reader finds them;
   their number, or -1 when the call fails. */
enum { MAX_CHILDREN = 256 };
static long child_ids(IAccessible* object, long ids[MAX_CHILDREN]) {
  VARIANT children[MAX_CHILDREN];
  long count = 0;
  if (FAILED(AccessibleChildren(object, 0, MAX_CHILDREN, children, &count))) return -1;
  long simple = 0;
  for (long i = 0; i < count; ++i) {
    if (children[i].vt == VT_I4) ids[simple++] = children[i].lVal;
    VariantClear(&children[i]);
  }
  return simple;
}

/* The first control (not static text: a caption shares its field's name)
   whose name is `name`, or -1. */
static long child_named(IAccessible* object, const wchar_t* name) {
  long ids[MAX_CHILDREN];
  const long count = child_ids(object, ids);
  for (long i = 0; i < count; ++i) {
    const long child = ids[i];
    VARIANT role;
    VariantInit(&role);
    IAccessible_get_accRole(object, child_variant(child), &role);
    if (role.vt == VT_I4 && role.lVal == ROLE_SYSTEM_STATICTEXT) continue;
    BSTR text = NULL;
    const HRESULT hr = IAccessible_get_accName(object, child_variant(child), &text);
    const int same = SUCCEEDED(hr) && text && wcscmp(text, name) == 0;
    SysFreeString(text);
    if (same) return child;
  }
  return -1;
}

static const char* event_name(DWORD event) {
  switch (event) {
    case EVENT_OBJECT_FOCUS: return "focus";
    case EVENT_OBJECT_NAMECHANGE: return "name";
    case EVENT_OBJECT_VALUECHANGE: return "value";
    case EVENT_OBJECT_STATECHANGE: return "state";
    case EVENT_OBJECT_REORDER: return "reorder";
    case EVENT_OBJECT_DESCRIPTIONCHANGE: return "description";
    case EVENT_SYSTEM_ALERT: return "alert";
    default: return NULL;
  }
}

static HWND watched;
/* While a window of this class is awaited (watch), the first one to raise
   an event becomes the watched window. */
static const wchar_t* awaited_class;

/* Events wait here for their turn: reading one back calls into the window's
   process, and COM lets further events in meanwhile, which must not print
   into the middle of its line. */
static struct {
  DWORD event;
  LONG child;
} pending[4096];
static size_t pending_count, printed_count;

static void CALLBACK on_event(HWINEVENTHOOK hook, DWORD event, HWND hwnd, LONG object_id, LONG child, DWORD thread,
                              DWORD time) {
  (void)hook, (void)thread, (void)time;
  if (!event_name(event) || !hwnd || object_id != OBJID_CLIENT) return;
  if (!watched && awaited_class) {
    wchar_t class_name[256] = L"";
    GetClassNameW(hwnd, class_name, 256);
    if (wcscmp(class_name, awaited_class) == 0) watched = hwnd;
  }
  if (hwnd != watched) return;
  if (pending_count == sizeof pending / sizeof pending[0]) return;
  pending[pending_count].event = event;
  pending[pending_count].child = child;
  ++pending_count;
}

static void print_event(DWORD event, LONG child) {
  printf("{\"event\":\"%s\",\"child\":%ld", event_name(event), (long)child);
  IAccessible* object = NULL;
  VARIANT id;
  VariantInit(&id);
  if (SUCCEEDED(AccessibleObjectFromEvent(watched, (DWORD)OBJID_CLIENT, (DWORD)child, &object, &id)) && object) {
    print_name_and_value(object, id);
    VARIANT state;
    VariantInit(&state);
    IAccessible_get_accState(object, id, &state);
    printf(",\"states\":");
    print_states(state.vt == VT_I4 ? state.lVal : 0);
    IAccessible_Release(object);
  }
  printf("}\n");
  fflush(stdout);
}

static void print_pending_events(void) {
  static int printing;
  if (printing) return;
  printing = 1;
  while (printed_count < pending_count) {
    const size_t i = printed_count++;
    print_event(pending[i].event, pending[i].child);
  }
  printing = 0;
}

/* Ends the recording once the input ends: the caller closes it when it has
   done what it wanted to hear about. An event, not a quit message, which a
   call's modal loop might take. */
static DWORD WINAPI stop_at_end_of_input(void* stop) {
  char buffer[64];
  DWORD got = 0;
  while (ReadFile(GetStdHandle(STD_INPUT_HANDLE), buffer, sizeof buffer, &got, NULL) && got > 0) {
  }
  SetEvent((HANDLE)stop);
  return 0;
}

/* Records the events of `window`, or with none, of the first window of the
   awaited class. */
static int record_events(HWND window, DWORD seconds) {
  DWORD pid = 0;
  if (window) GetWindowThreadProcessId(window, &pid);
  watched = window;
  /* No WINEVENT_SKIPOWNPROCESS: the process filter already leaves this one
     out, and Wine 8 reads the flag against the filtered process, so it would
     skip every event. Hooking every process (0) takes in this one too, which
     has no window of the class. */
  const HWINEVENTHOOK hook =
      SetWinEventHook(EVENT_MIN, EVENT_MAX, NULL, on_event, pid, 0, WINEVENT_OUTOFCONTEXT);
  if (!hook) return fail("SetWinEventHook", HRESULT_FROM_WIN32(GetLastError()));
  const HANDLE stop = CreateEventW(NULL, TRUE, FALSE, NULL);
  const HANDLE stopper = stop ? CreateThread(NULL, 0, stop_at_end_of_input, stop, 0, NULL) : NULL;
  printf("{\"ready\":true}\n");
  fflush(stdout);
  const DWORD end = GetTickCount() + seconds * 1000;
  while ((LONG)(end - GetTickCount()) > 0) {
    const DWORD woke = MsgWaitForMultipleObjects(stop ? 1 : 0, &stop, FALSE, end - GetTickCount(), QS_ALLINPUT);
    MSG msg;
    while (PeekMessageW(&msg, NULL, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
    print_pending_events();
    if (stop && (woke == WAIT_OBJECT_0 || WaitForSingleObject(stop, 0) == WAIT_OBJECT_0)) break;
  }
  /* The reading thread ends with the process. */
  if (stopper) CloseHandle(stopper);
  UnhookWinEvent(hook);
  return 0;
}

static int run(int argc, wchar_t** argv) {
  if (wcscmp(argv[2], L"watch") == 0 && argc == 4) {
    /* Hooked before the window exists, so its first frame is heard too. */
    awaited_class = argv[1];
    return record_events(NULL, (DWORD)_wtoi(argv[3]));
  }
  const HWND window = FindWindowW(NULL, argv[1]);
  if (!window) return fail("FindWindow", HRESULT_FROM_WIN32(ERROR_NOT_FOUND));
  const wchar_t* command = argv[2];
  if (wcscmp(command, L"events") == 0 && argc == 4) return record_events(window, (DWORD)_wtoi(argv[3]));

  IAccessible* object = NULL;
  HRESULT hr = AccessibleObjectFromWindow(window, (DWORD)OBJID_CLIENT, &accessible_iid, (void**)&object);
  if (FAILED(hr) || !object) return fail("AccessibleObjectFromWindow", hr);
  int result = 0;
  if (wcscmp(command, L"outlive") == 0) {
    printf("{\"ready\":true}\n");
    fflush(stdout);
    for (int waited = 0; IsWindow(window) && waited < 6000; ++waited) Sleep(10);
    long count = 0;
    hr = IAccessible_get_accChildCount(object, &count);
    printf("{\"hr\":%ld}\n", (long)hr);
    result = FAILED(hr) ? 0 : 1;
  } else if (wcscmp(command, L"tree") == 0) {
    long ids[MAX_CHILDREN];
    const long count = child_ids(object, ids);
    if (count < 0) {
      result = fail("AccessibleChildren", E_FAIL);
    } else {
      print_element(object, CHILDID_SELF);
      for (long i = 0; i < count; ++i) print_element(object, ids[i]);
    }
  } else if (argc >= 4) {
    const long child = child_named(object, argv[3]);
    if (child < 0) {
      result = fail("finding the child by name", E_INVALIDARG);
    } else if (wcscmp(command, L"do") == 0) {
      hr = IAccessible_accDoDefaultAction(object, child_variant(child));
      if (FAILED(hr)) result = fail("accDoDefaultAction", hr);
    } else if (wcscmp(command, L"focus") == 0) {
      hr = IAccessible_accSelect(object, SELFLAG_TAKEFOCUS, child_variant(child));
      if (FAILED(hr)) result = fail("accSelect", hr);
    } else if (wcscmp(command, L"set") == 0 && argc == 5) {
      BSTR value = SysAllocString(argv[4]);
      hr = IAccessible_put_accValue(object, child_variant(child), value);
      SysFreeString(value);
      if (FAILED(hr)) result = fail("put_accValue", hr);
    } else {
      result = fail("unknown command", E_INVALIDARG);
    }
  } else {
    result = fail("unknown command", E_INVALIDARG);
  }
  IAccessible_Release(object);
  return result;
}

int main(void) {
  int argc = 0;
  wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
  if (!argv || argc < 3) {
    fputs("usage: msaa <window title> tree|do|focus|set|outlive|events ..., msaa <window class> watch <seconds>\n",
          stderr);
    return 2;
  }
  CoInitializeEx(NULL, COINIT_APARTMENTTHREADED);
  const int result = run(argc, argv);
  fflush(stdout);
  CoUninitialize();
  LocalFree(argv);
  return result;
}
