// Runs before the chart library, which formats numbers in the browser's
// language, read once as it loads: a language that is no valid tag (WebKitGTK
// under the C locale says "C") would make it throw and take the page with
// it. Such a browser gets the library's own default, US English.
(function () {
  try {
    new Intl.NumberFormat(navigator.language);
  } catch (e) {
    try {
      Object.defineProperty(navigator, 'language', {value: 'en-US', configurable: true});
    } catch (ignored) {
      // Left as it is: the page then says it stopped on an error.
    }
  }
})();
