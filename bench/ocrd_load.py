#!/usr/bin/env python3
"""Load benchmark of the recognition service wordcapture-ocrd, whole-program.

Several clients at once, each on its own keep-alive connection, send signed
requests to a service on a loopback port, in two runs:

  mix   good requests (samples/hello-en.png) in turn with a wrong signature,
        an expired signature, an oversized body and three malformed bodies;
  good  good requests only.

For each run it prints requests per second, the 50th and 99th percentile
latency (overall and per kind), wrong answers (a status other than the kind's
or a body that is not a JSON object) and the service's resident memory
after each run.

Usage: bench/ocrd_load.py [BUILD_DIR] [--clients N] [--requests N]
(default build/release, 4 clients, 28 requests per client and run; the
service is built there if needed).
"""

import argparse
import base64
import datetime
import hashlib
import hmac
import http.client
import json
import os
import secrets
import socket
import subprocess
import sys
import tempfile
import threading
import time
import urllib.parse

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
PATH = "/api/v1/ocr/general"
BODY_LIMIT = 1 << 20


def hmac_hex(key, data):
    return hmac.new(key.encode(), data.encode(), hashlib.sha256).hexdigest()


def authorization(key_id, secret, host_name, timestamp, validity=1800):
    prefix = f"bce-auth-v1/{key_id}/{timestamp}/{validity}"
    canonical = f"POST\n{PATH}\n\nhost:{urllib.parse.quote(host_name, safe='')}"
    return f"{prefix}/host/{hmac_hex(hmac_hex(secret, prefix), canonical)}"


def utc_timestamp(seconds_ago=0):
    moment = datetime.datetime.now(datetime.timezone.utc) - datetime.timedelta(seconds=seconds_ago)
    return moment.strftime("%Y-%m-%dT%H:%M:%SZ")


def form(picture_bytes):
    return b"image=" + urllib.parse.quote(base64.b64encode(picture_bytes).decode(), safe="").encode()


# Each kind: the status it must get and how its request is made.
KINDS = {
    "good": 200,
    "wrong_secret": 401,
    "expired": 401,
    "oversized": 413,
    "no_image_member": 400,
    "not_base64": 400,
    "not_a_picture": 400,
}
MIX = ["good", "wrong_secret", "good", "expired", "good", "oversized", "good",
       "no_image_member", "good", "not_base64", "good", "not_a_picture"]


class Service:
    def __init__(self, program, work):
        self.key_id = secrets.token_hex(16)
        self.secret = secrets.token_hex(16)
        keys = os.path.join(work, "keys.json")
        with open(os.open(keys, os.O_WRONLY | os.O_CREAT, 0o600), "w") as f:
            json.dump({"keys": [{"access_key_id": self.key_id, "secret_access_key": self.secret}]}, f)
        self.log = open(os.path.join(work, "ocrd.log"), "w")
        self.process = subprocess.Popen(
            [program, "--listen", "127.0.0.1:0", "--keys", keys, "--workers", "2", "--queue", "8",
             "--max-body-bytes", str(BODY_LIMIT)],
            stdout=subprocess.PIPE, stderr=self.log, text=True)
        self.address = self.process.stdout.readline().strip()
        if not self.address:
            sys.exit("the service did not start; see its log")
        self.host_name, port = self.address.rsplit(":", 1)
        self.port = int(port)

    def resident_mb(self):
        with open(f"/proc/{self.process.pid}/status") as f:
            for line in f:
                if line.startswith("VmRSS:"):
                    return int(line.split()[1]) / 1024
        return 0

    def stop(self):
        self.process.terminate()
        return self.process.wait(timeout=60)


def request_for(kind, service, picture_form):
    secret = "0" * 32 if kind == "wrong_secret" else service.secret
    timestamp = utc_timestamp(3600 if kind == "expired" else 0)
    headers = {
        "host": service.address,
        "x-bce-date": timestamp,
        "content-type": "application/x-www-form-urlencoded;",
        "authorization": authorization(service.key_id, secret, service.host_name, timestamp),
    }
    body = {
        "oversized": b"image=" + b"A" * (BODY_LIMIT + 1024),
        "no_image_member": b"picture=abc",
        "not_base64": b"image=not%2Abase64%21",
        "not_a_picture": form(b"GIF89a not a picture the service reads"),
    }.get(kind, picture_form)
    return headers, body


def exchange_in_one_write(service, headers, body):
    """The oversized request: the service answers without reading the body."""
    text = f"POST {PATH} HTTP/1.1\r\n" + "".join(f"{k}: {v}\r\n" for k, v in headers.items())
    text += f"Content-Length: {len(body)}\r\nConnection: close\r\n\r\n"
    with socket.create_connection(("127.0.0.1", service.port), timeout=120) as s:
        try:
            s.sendall(text.encode() + body)
        except OSError:
            pass  # the answer may already be waiting
        data = b""
        while b"\r\n\r\n" not in data or len(data) < data.index(b"\r\n\r\n") + 4 + content_length(data):
            chunk = s.recv(65536)
            if not chunk:
                break
            data += chunk
    head, _, payload = data.partition(b"\r\n\r\n")
    status = int(head.split(b" ")[1]) if head.startswith(b"HTTP/1.1 ") else 0
    return status, payload


def content_length(data):
    for line in data.split(b"\r\n"):
        if line.lower().startswith(b"content-length:"):
            return int(line.split(b":")[1])
    return 0


class NoDelayConnection(http.client.HTTPConnection):
    """Sends each request at once, as an HTTP client library does."""

    def connect(self):
        super().connect()
        self.sock.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)


def client(service, kinds, picture_form, results, lock):
    connection = NoDelayConnection("127.0.0.1", service.port, timeout=120)
    mine = []
    for kind in kinds:
        headers, body = request_for(kind, service, picture_form)
        start = time.perf_counter()
        try:
            if kind == "oversized":
                status, payload = exchange_in_one_write(service, headers, body)
            else:
                connection.request("POST", PATH, body=body, headers=headers)
                response = connection.getresponse()
                status, payload = response.status, response.read()
                if response.getheader("Connection", "").lower() == "close":
                    connection.close()
        except (OSError, http.client.HTTPException) as error:
            connection.close()
            status, payload = 0, str(error).encode()
        elapsed = time.perf_counter() - start
        try:
            well_formed = isinstance(json.loads(payload), dict)
        except ValueError:
            well_formed = False
        mine.append((kind, elapsed, status == KINDS[kind] and well_formed))
    with lock:
        results.extend(mine)


def percentile(values, fraction):
    ordered = sorted(values)
    return ordered[min(len(ordered) - 1, int(fraction * len(ordered)))]


def run(service, name, pattern, clients, per_client, picture_form):
    results, lock = [], threading.Lock()
    threads = []
    for c in range(clients):
        kinds = [pattern[(c + i) % len(pattern)] for i in range(per_client)]
        threads.append(threading.Thread(target=client, args=(service, kinds, picture_form, results, lock)))
    start = time.perf_counter()
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    wall = time.perf_counter() - start
    latencies = [r[1] for r in results]
    wrong = sum(1 for r in results if not r[2])
    print(f"| {name} | {len(results)} | {len(results) / wall:.1f} | {percentile(latencies, 0.5) * 1000:.1f} ms "
          f"| {percentile(latencies, 0.99) * 1000:.1f} ms | {wrong} | {service.resident_mb():.0f} MB |")
    return results


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("build", nargs="?", default=os.path.join(ROOT, "build", "release"))
    parser.add_argument("--clients", type=int, default=4)
    parser.add_argument("--requests", type=int, default=28)
    args = parser.parse_args()

    program = os.path.join(args.build, "service", "wordcapture-ocrd")
    if not os.access(program, os.X_OK):
        subprocess.run(["cmake", "-S", ROOT, "-B", args.build, "-G", "Ninja", "-DCMAKE_BUILD_TYPE=Release",
                        "-DWC_BUILD_TESTS=OFF", "-DWC_BUILD_BENCH=OFF"], check=True, stdout=subprocess.DEVNULL)
        subprocess.run(["cmake", "--build", args.build, "--target", "wordcapture-ocrd"], check=True)

    with open(os.path.join(ROOT, "samples", "hello-en.png"), "rb") as f:
        picture_form = form(f.read())

    with tempfile.TemporaryDirectory() as work:
        service = Service(program, work)
        load = open("/proc/loadavg").read().split()[:3]
        print(f"## wordcapture-ocrd under load ({datetime.datetime.now(datetime.timezone.utc):%Y-%m-%dT%H:%MZ}, "
              f"{os.cpu_count()} processors, load {' '.join(load)}, service with 2 engines)")
        print(f"{args.clients} clients at once, {args.requests} requests each per run; "
              f"service resident {service.resident_mb():.0f} MB after start")
        print()
        print("| run | requests | requests/s | p50 latency | p99 latency | wrong answers | service resident after |")
        print("|---|---|---|---|---|---|---|")
        run(service, "warm-up (mix)", MIX, args.clients, args.requests // 2, picture_form)
        mixed = run(service, "mix", MIX, args.clients, args.requests, picture_form)
        run(service, "good only", ["good"], args.clients, args.requests, picture_form)
        run(service, "mix again", MIX, args.clients, args.requests, picture_form)
        print()
        print("Latency by kind in the mix run:")
        print()
        print("| kind | requests | p50 | p99 |")
        print("|---|---|---|---|")
        for kind in KINDS:
            times = [r[1] for r in mixed if r[0] == kind]
            if times:
                print(f"| {kind} | {len(times)} | {percentile(times, 0.5) * 1000:.1f} ms "
                      f"| {percentile(times, 0.99) * 1000:.1f} ms |")
        status = service.stop()
        print()
        print(f"The service stopped on SIGTERM with exit status {status}.")


if __name__ == "__main__":
    main()
