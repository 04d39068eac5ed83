#include "gtk/page/typed_text/typed_text_script.h"

namespace tavern::gtk {
namespace {

// Runs in a world of its own: the page's scripts cannot reach its handler,
// its variables or its prototypes, but they share the elements, so where a
// page's element names can shadow a document's or a form's members, the
// script calls through the prototypes.
constexpr const char* kScript = R"js(
(() => {
  'use strict';
  const handler = window.webkit.messageHandlers[kHandler];
  const kRecheckDelay = 3000;
  const kMaxKeyChars = 1024;
  const kLateFormWatch = 10000;
  const kLateFormRetryDelay = 100;
  // How long, and how often, a field filled again is watched while the
  // page's own start-up may empty it.
  const kStartUpWatch = 5000;
  const kStartUpStep = 100;
  const textTypes = new Set(['text', 'search', 'email', 'url', 'tel']);
  const secretName = /passw|pwd|密码|口令/i;
  const getAttribute = Element.prototype.getAttribute;
  const querySelectorAll = Document.prototype.querySelectorAll;
  const formsOf = Object.getOwnPropertyDescriptor(Document.prototype, 'forms').get;
  // The fields the member typed into, in this document.
  const typed = new Set();
  // The fields filled again and their text, while the start-up is watched.
  const refilled = new Map();
  let startUpWatch = 0;
  let timer = 0;
  let posted;

  const kindOf = (field) => {
    if (field instanceof HTMLTextAreaElement) return 'textarea';
    if (field instanceof HTMLInputElement && textTypes.has(field.type)) return field.type;
    return '';
  };
  const autocomplete = (element) =>
    (getAttribute.call(element, 'autocomplete') || '').trim().toLowerCase();
  // Password, one-time code and payment fields (also a password shown as
  // text), and fields the page asks not to remember, are never kept.
  const remembered = (field) => {
    if (secretName.test(field.name) || secretName.test(field.id)) return false;
    const own = autocomplete(field);
    if (own !== '') {
      const token = own.split(/\s+/).pop();
      return token !== 'off' && !token.endsWith('password') && token !== 'one-time-code' &&
             !token.startsWith('cc-');
    }
    return !(field.form && autocomplete(field.form) === 'off');
  };
  const eligible = (field) => kindOf(field) !== '' && remembered(field);
  const textFields = () =>
    Array.prototype.filter.call(querySelectorAll.call(document, 'input, textarea'), eligible);
  const formIndex = (field, forms) =>
    field.form ? Array.prototype.indexOf.call(forms, field.form) : -1;

  // A field is known by its form and name (and which of that name it is),
  // else by its id, else by its place among the text fields.
  const describe = (field, fields, forms) => {
    const form = formIndex(field, forms);
    let nth = 0;
    for (const other of fields) {
      if (other === field) break;
      if (other.name === field.name && formIndex(other, forms) === form) ++nth;
    }
    return {form, name: field.name, id: field.id, kind: kindOf(field), nth,
            position: fields.indexOf(field)};
  };

  const snapshot = () => {
    const fields = textFields();
    const forms = formsOf.call(document);
    for (const field of typed) {
      if (!fields.includes(field)) typed.delete(field);
    }
    const kept = [];
    let total = 0;
    for (const field of fields) {
      if (!typed.has(field)) continue;
      const value = field.value;
      if (value === '' || value.length > kMaxFieldChars) continue;
      if (field.name.length > kMaxKeyChars || field.id.length > kMaxKeyChars) continue;
      if (kept.length === kMaxFields || total + value.length > kMaxPageChars) break;
      total += value.length;
      kept.push({...describe(field, fields, forms), value});
    }
    if (kept.length === 0) return '';
    return JSON.stringify(kept).replace(
        /[\u007f-\u009f\u2028\u2029]/g,
        (c) => '\\u' + c.charCodeAt(0).toString(16).padStart(4, '0'));
  };

  // `mark` goes before the message ("refilled:N ").
  const post = (mark = '') => {
    const fields = snapshot();
    if (fields === posted && mark === '') return;
    posted = fields;
    handler.postMessage(mark + location.href + ' ' + fields);
  };
  // Keys typed within the delay make one message.
  const postSoon = () => {
    if (timer === 0) {
      timer = setTimeout(() => {
        timer = 0;
        post();
      }, kPostDelay);
    }
  };
  // A page may empty its fields by itself once it has sent them.
  const recheck = () => {
    if (typed.size === 0) return;
    postSoon();
    setTimeout(post, kRecheckDelay);
  };

  addEventListener('input', (event) => {
    // A page's own events are not the member's typing.
    if (!event.isTrusted || !eligible(event.target)) return;
    // What the member does with a field filled again is theirs.
    refilled.delete(event.target);
    typed.add(event.target);
    postSoon();
  }, true);
  addEventListener('submit', recheck, true);
  addEventListener('reset', recheck, true);
  addEventListener('click', (event) => {
    if (event.isTrusted) recheck();
  }, true);
  // Back from the engine's page cache: the program has forgotten it.
  addEventListener('pageshow', (event) => {
    if (!event.persisted) return;
    posted = undefined;
    post();
  });

  const withoutFragment = (address) => address.split('#')[0];
  const isIndex = (n) => Number.isInteger(n) && n >= -1;
  const valid = (saved) => saved !== null && typeof saved === 'object' &&
      typeof saved.value === 'string' && saved.value !== '' &&
      saved.value.length <= kMaxFieldChars && typeof saved.kind === 'string' &&
      typeof saved.name === 'string' && typeof saved.id === 'string' && isIndex(saved.form) &&
      isIndex(saved.nth) && isIndex(saved.position);
  const find = (saved, fields, forms) => {
    if (saved.name !== '') {
      const named = fields.filter((field) => field.name === saved.name);
      const inForm = named.filter((field) => formIndex(field, forms) === saved.form);
      if (saved.nth < inForm.length) return inForm[saved.nth];
      // Forms added or gone before its own: a name the document holds once
      // still finds its field.
      return named.length === 1 && saved.nth === 0 ? named[0] : null;
    }
    if (saved.id !== '') return fields.find((field) => field.id === saved.id) || null;
    return fields[saved.position] || null;
  };

  const putBack = (field, value) => {
    field.value = value;
    field.dispatchEvent(
        new InputEvent('input', {bubbles: true, inputType: 'insertReplacementText'}));
    field.dispatchEvent(new Event('change', {bubbles: true}));
  };
  // A page's start-up (an editor setting up its text area) may empty a
  // field it did not fill itself after the text came back: it is put back,
  // while the watch lasts. A field the page gives text of its own is left.
  const watchStartUp = () => {
    if (startUpWatch !== 0 || refilled.size === 0) return;
    const until = Date.now() + kStartUpWatch;
    startUpWatch = setInterval(() => {
      let any = false;
      for (const [field, value] of refilled) {
        if (!field.isConnected) {
          refilled.delete(field);
        } else if (field.value === '') {
          putBack(field, value);
          any = true;
        }
      }
      if (any) postSoon();
      if (Date.now() >= until) {
        clearInterval(startUpWatch);
        startUpWatch = 0;
        refilled.clear();
      }
    }, kStartUpStep);
  };

  // Fills what it can; how many of the saved fields the document has.
  const fill = (list) => {
    const fields = textFields();
    const forms = formsOf.call(document);
    let found = 0;
    let total = 0;
    for (const entry of list.slice(0, kMaxFields)) {
      if (!valid(entry)) continue;
      const field = find(entry, fields, forms);
      if (field === null || kindOf(field) !== entry.kind || field.name !== entry.name) continue;
      ++found;
      if (total + entry.value.length > kMaxPageChars) continue;
      // Already back (the engine restores a page's fields with its history):
      // still the member's text, kept with what they type next.
      if (field.value === entry.value) {
        total += entry.value.length;
        typed.add(field);
        continue;
      }
      // A field that holds other text than its document's own was filled
      // by the page itself.
      if (field.value !== field.defaultValue) continue;
      total += entry.value.length;
      typed.add(field);
      refilled.set(field, entry.value);
      putBack(field, entry.value);
    }
    watchStartUp();
    return found;
  };
  let stopWatching = () => {};

  // Fills the document from `saved` for refill `request`; once it holds
  // any of the fields, posts what they hold marked "refilled:REQUEST". A
  // document without them is watched for a while for a form its script
  // builds after the load.
  globalThis.tavernTypedTextRefill = (address, saved, request) => {
    if (withoutFragment(location.href) !== withoutFragment(address)) return;
    let list;
    try {
      list = JSON.parse(saved);
    } catch (error) {
      return;
    }
    if (!Array.isArray(list)) return;
    stopWatching();
    const attempt = () => {
      if (fill(list) === 0) return false;
      post('refilled:' + request + ' ');
      return true;
    };
    if (attempt()) return;
    let retry = 0;
    const observer = new MutationObserver(() => {
      if (retry !== 0) return;
      retry = setTimeout(() => {
        retry = 0;
        if (attempt()) stopWatching();
      }, kLateFormRetryDelay);
    });
    const deadline = setTimeout(() => stopWatching(), kLateFormWatch);
    stopWatching = () => {
      observer.disconnect();
      clearTimeout(retry);
      clearTimeout(deadline);
      stopWatching = () => {};
    };
    observer.observe(document, {childList: true, subtree: true});
  };
})();
)js";

}  // namespace

std::string TypedTextScript() {
  return std::string("const kHandler = '") + kTypedTextHandler +
         "';\nconst kMaxFieldChars = " + std::to_string(kMaxTypedFieldChars) +
         ";\nconst kMaxPageChars = " + std::to_string(kMaxTypedPageChars) +
         ";\nconst kMaxFields = " + std::to_string(kMaxTypedFields) +
         ";\nconst kPostDelay = " + std::to_string(kTypedTextPostDelayMs) + ";\n" + kScript;
}

const char* const kTypedTextRefillCall =
    "if (typeof tavernTypedTextRefill === 'function') "
    "tavernTypedTextRefill(address, fields, request);";

}  // namespace tavern::gtk
