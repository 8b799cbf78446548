// The worker's side of a tidy off the page's thread. The page starts the
// worker from the source of traksortCore (traksort-page.js) and of this
// function, as a page opened from a file may not start a worker from a file.
function traksortWorker(tidy) {
  self.onmessage = async (event) => {
    const { id, bytes, options } = event.data;
    try {
      const result = await tidy(bytes, options);
      self.postMessage({ id, result }, [result.output.buffer]);
    } catch (error) {
      self.postMessage({ id, error: String(error) });
    }
  };
  self.postMessage({ ready: true });
}
