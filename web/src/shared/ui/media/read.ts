/**
 * The bytes behind an address the page shows: an object address or the host's local-file address. Plain XHR: the
 * host's schemes answer neither fetch() in this engine nor axios, which refuses their protocol.
 */
export function readBlob(url: string): Promise<Blob> {
  return new Promise((resolve, reject) => {
    const xhr = new XMLHttpRequest();
    xhr.open('GET', url);
    xhr.responseType = 'blob';
    xhr.onload = () => (xhr.status === 0 || (xhr.status >= 200 && xhr.status < 300) ? resolve(xhr.response as Blob) : reject(new Error(`${url}: ${xhr.status}`)));
    xhr.onerror = () => reject(new Error(`${url}: unreadable`));
    xhr.send();
  });
}
