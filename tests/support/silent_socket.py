"""A print server that takes every connection and never answers: a Unix socket that listens,
with nobody reading it, for an hour or until it is ended.
Usage: python3 tests/support/silent_socket.py <socket path>"""
import socket
import sys
import time

s = socket.socket(socket.AF_UNIX)
s.bind(sys.argv[1])
s.listen(64)
time.sleep(3600)
